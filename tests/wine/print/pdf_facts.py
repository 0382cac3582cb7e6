"""A printed PDF's facts as poppler gives them, for the print checks."""
import re
import subprocess


def page_facts(path):
    """(pages, width, height) in points, as the first page is displayed (turned by its rotation)."""
    out = subprocess.run(["pdfinfo", path], capture_output=True, text=True, check=True).stdout
    size = re.search(r"Page size:\s+([\d.]+) x ([\d.]+) pts", out)
    rot = re.search(r"Page rot:\s+(\d+)", out)
    pages = re.search(r"Pages:\s+(\d+)", out)
    w, h = float(size.group(1)), float(size.group(2))
    if rot and int(rot.group(1)) % 180 == 90:
        w, h = h, w
    return int(pages.group(1)), w, h
