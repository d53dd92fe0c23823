"""Text on the screen as a user reads it: a region of a window captured from the X server and read by the
tesseract OCR engine. Captures are enlarged before reading, since screen fonts are small for OCR."""

import os
import re
import shutil
import subprocess
import tempfile

# Screen fonts are 8 to 12 px high; tesseract reads best at about three times that.
ENLARGE_PERCENT = 300


def screen_text(window, region=None):
    """The text tesseract reads in the window (or a region (x, y, width, height) of its client area),
    with runs of white space turned into single blanks."""
    if not shutil.which("tesseract"):
        raise AssertionError("tesseract is needed to read text on the screen")
    with tempfile.TemporaryDirectory() as folder:
        shot = os.path.join(folder, "shot.png")
        command = ["import", "-window", window]
        if region is not None:
            command += ["-crop", "%dx%d+%d+%d" % (region[2], region[3], region[0], region[1])]
        subprocess.run(command + [shot], check=True)
        enlarged = os.path.join(folder, "enlarged.png")
        subprocess.run(["convert", shot, "+repage", "-resize", "%d%%" % ENLARGE_PERCENT, "-colorspace", "Gray",
                        enlarged], check=True)
        result = subprocess.run(["tesseract", enlarged, "stdout", "--psm", "6"], capture_output=True, text=True,
                                check=True)
    return re.sub(r"\s+", " ", result.stdout).strip()


def window_size(window):
    """(width, height) of the window's client area."""
    output = subprocess.run(["xwininfo", "-id", window], capture_output=True, text=True, check=True).stdout
    return (int(re.search(r"Width:\s+(\d+)", output).group(1)), int(re.search(r"Height:\s+(\d+)", output).group(1)))
