#!/usr/bin/python3
"""Compresses a file as Debian installs documents: gzip -9n (no name, no time stamp), so
that the same input gives the same bytes.

Usage: gzip-file.py INPUT OUTPUT
"""
import gzip
import os
import sys


def compress(source, target):
    with open(source, "rb") as f:
        data = f.read()
    tmp = target + ".tmp"
    with open(tmp, "wb") as raw, gzip.GzipFile(filename="", mode="wb", fileobj=raw, compresslevel=9, mtime=0) as z:
        z.write(data)
    os.replace(tmp, target)


if __name__ == "__main__":
    compress(sys.argv[1], sys.argv[2])
