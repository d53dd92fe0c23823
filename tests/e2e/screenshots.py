"""Screenshots of windows under Xvfb and the bands of colour found in them."""

import subprocess


def screenshot(window, path):
    """The window's pixels as (width, height, bytes of RGB triples)."""
    subprocess.run(["import", "-window", window, path], check=True)
    ppm = subprocess.run(["convert", path, "ppm:-"], check=True, capture_output=True).stdout
    # P6 <width> <height> <maxval> then the pixels.
    header = ppm.split(maxsplit=4)
    width, height = int(header[1]), int(header[2])
    return width, height, header[4]


def row_bands(width, height, pixels, is_colour):
    """(top, bottom) of each run of lines where most pixels of the middle half have the colour."""
    bands = []
    start = None
    for y in range(height):
        line = pixels[3 * width * y:3 * width * (y + 1)]
        samples = [tuple(line[3 * x:3 * x + 3]) for x in range(width // 4, 3 * width // 4)]
        coloured = sum(1 for pixel in samples if is_colour(pixel)) > len(samples) // 2
        if coloured and start is None:
            start = y
        elif not coloured and start is not None:
            bands.append((start, y - 1))
            start = None
    return bands


def selected(pixel):
    red, green, blue = pixel
    return blue - red >= 60
