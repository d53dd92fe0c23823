#!/bin/sh
# Makes a test CA and setup programs in folder $1: ca.pem (the trusted root), other-ca.pem (a root
# nobody trusts), unsigned.exe, signed.exe (CN "Korvel Test Publisher"), other-cn.exe (CN "Someone
# Else"), unknown-root.exe (signed under other-ca), flipped.exe (signed.exe with one code byte changed),
# cn-in-other-attribute.exe (subject "/O=CN=Korvel Test Publisher/CN=Other") and
# cn-in-description.exe (a subject without CN, "Subject: CN=Korvel Test Publisher" as its description).
set -eu
out="$1"
here="$(cd "$(dirname "$0")" && pwd)"
cd "$out"
cat > ext.cnf <<'CNF'
[leaf]
basicConstraints=CA:FALSE
keyUsage=digitalSignature
extendedKeyUsage=codeSigning
CNF
root() { openssl req -x509 -newkey rsa:2048 -nodes -keyout "$1.key" -out "$1.pem" -days 2 -subj "/CN=$2" 2>/dev/null; }
leaf() {
    leafWithSubject "$1" "/O=Korvel/CN=$2" "$3"
}
leafWithSubject() {
    openssl req -newkey rsa:2048 -nodes -keyout "$1.key" -out "$1.csr" -subj "$2" 2>/dev/null
    openssl x509 -req -in "$1.csr" -CA "$3.pem" -CAkey "$3.key" -CAcreateserial -out "$1.pem" -days 2 \
        -extfile ext.cnf -extensions leaf 2>/dev/null
}
root ca "Test Root"
root other-ca "Other Root"
leaf publisher "Korvel Test Publisher" ca
leaf someone "Someone Else" ca
leaf stranger "Korvel Test Publisher" other-ca
leafWithSubject disguised "/O=CN=Korvel Test Publisher/CN=Other" ca
leafWithSubject nameless "/O=Korvel" ca
python3 "$here/make_test_setup.py" unsigned.exe
sign() { osslsigncode sign -certs "$1.pem" -key "$1.key" -in unsigned.exe -out "$2" >/dev/null; }
sign publisher signed.exe
sign someone other-cn.exe
sign stranger unknown-root.exe
sign disguised cn-in-other-attribute.exe
osslsigncode sign -certs nameless.pem -key nameless.key -n "Subject: CN=Korvel Test Publisher" -in unsigned.exe \
    -out cn-in-description.exe >/dev/null
cp signed.exe flipped.exe
# One byte of the code section (at 0x200) changes; the signature no longer matches.
printf '\220' | dd of=flipped.exe bs=1 seek=512 conv=notrunc 2>/dev/null
