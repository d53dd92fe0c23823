"""The option --verify checks a copy of the client against its SHA-256 manifest."""

import hashlib
import os
import shutil
import subprocess
import unittest

from nyxprocess import NyxRoot


class VerifyOptionTest(unittest.TestCase):
    def setUp(self):
        self.root = NyxRoot()
        self.app = os.path.join(self.root.path, "app")
        os.makedirs(os.path.join(self.app, "lib"))
        self.binary = os.path.join(self.app, "NYX5")
        shutil.copy2(os.environ["NYX5_BINARY"], self.binary)
        with open(os.path.join(self.app, "lib", "part.bin"), "wb") as out:
            out.write(b"part")

    def tearDown(self):
        self.root.cleanup()

    def write_manifest(self, lines):
        with open(os.path.join(self.app, "manifest.sha256"), "w", encoding="utf-8") as out:
            out.write("".join(line + "\n" for line in lines))

    def verify(self):
        env = dict(os.environ, **self.root.environment())
        run = subprocess.run([self.binary, "--verify"], env=env, capture_output=True, text=True, timeout=60)
        return run.returncode, run.stdout

    def test_exit_codes(self):
        part = hashlib.sha256(b"part").hexdigest()
        self.write_manifest(["# installer", part.upper() + "  lib/part.bin"])
        self.assertEqual(self.verify(), (0, "Verify installation: OK (1 files)\n"))

        self.write_manifest([part + "  lib/part.bin", part + " *lib/gone.bin"])
        code, out = self.verify()
        self.assertEqual(code, 1)
        self.assertEqual(out, "Verify installation: FAILED - 1 missing, 0 modified (out of 2 checked)\n"
                              "  missing:    lib/gone.bin\n")

        os.remove(os.path.join(self.app, "manifest.sha256"))
        code, out = self.verify()
        self.assertEqual(code, 1)
        self.assertEqual(out, "Verify installation: ERROR - manifest.sha256 not found: %s/manifest.sha256\n"
                         % self.app)


if __name__ == "__main__":
    unittest.main()
