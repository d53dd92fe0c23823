#!/usr/bin/env python3
"""Writes the SHA-256 of a self-contained web page's inline script into the page's Content-Security-Policy
(script-src 'sha256-...'), so that this script and no other runs in it.

Run it after every change to the script of resources/web/nyx_ai.html and commit the page:
    python3 tools/update-page-script-hash.py resources/web/nyx_ai.html
"""

import base64
import hashlib
import pathlib
import re
import sys


def main(paths):
    for name in paths:
        path = pathlib.Path(name)
        page = path.read_text(encoding="utf-8")
        script = re.search(r"<script>(.*?)</script>", page, re.S).group(1)
        digest = base64.b64encode(hashlib.sha256(script.encode("utf-8")).digest()).decode("ascii")
        page, count = re.subn(r"script-src 'sha256-[^']*'", "script-src 'sha256-%s'" % digest, page)
        if count != 1:
            sys.exit("%s: no single script-src hash in its policy" % name)
        path.write_text(page, encoding="utf-8")
        print("%s: sha256-%s" % (name, digest))


if __name__ == "__main__":
    main(sys.argv[1:] or ["resources/web/nyx_ai.html"])
