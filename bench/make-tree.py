#!/usr/bin/python3
"""Builds and changes the benchmark tree, the same on every machine for the same seed.

  make-tree.py create DIR [--files N] [--folders N] [--large N] [--large-mb N] [--seed N]
      DIR/ gets N small files of 1-16 KiB spread over N folders (two levels) and a
      few large files in DIR/large/.
  make-tree.py change DIR [--seed N]
      rewrites 1 % of the small files (new content, newer time) and deletes 0.5 %.

File times are set explicitly so that every run starts from the same state.
"""
import argparse
import os
import random
import sys

BASE_TIME = 1700000000  # 2023-11-14, a fixed start for all file times


def small_files(root, files, folders):
    """The paths of the small files in a fixed order."""
    folders = max(1, folders)
    top = max(d for d in range(1, int(folders ** 0.5) + 1) if folders % d == 0)
    per_top = folders // top
    paths = []
    for i in range(files):
        f = i % (top * per_top)
        paths.append(os.path.join(root, "d%03d" % (f // per_top), "s%03d" % (f % per_top), "f%05d.dat" % i))
    return paths


def write(path, data, mtime):
    with open(path, "wb") as out:
        out.write(data)
    os.utime(path, (mtime, mtime))


def create(args):
    rng = random.Random(args.seed)
    root = args.dir
    os.makedirs(root, exist_ok=True)
    total = 0
    for i, path in enumerate(small_files(root, args.files, args.folders)):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        size = rng.randint(1024, 16384)
        write(path, rng.randbytes(size), BASE_TIME + i)
        total += size
    large = os.path.join(root, "large")
    os.makedirs(large, exist_ok=True)
    block = rng.randbytes(1 << 20)
    for i in range(args.large):
        path = os.path.join(large, "big%d.bin" % i)
        with open(path, "wb") as out:
            for j in range(args.large_mb):
                # Each MiB differs, so no file system can share or compress the blocks.
                out.write(j.to_bytes(8, "little") + bytes([i]) + block[9:])
        os.utime(path, (BASE_TIME, BASE_TIME))
        total += args.large_mb << 20
    print("%d small files in %d folders, %d large files, %.0f MB" %
          (args.files, args.folders, args.large, total / 1e6))


def change(args):
    rng = random.Random(args.seed + 1)
    paths = [p for p in small_files(args.dir, args.files, args.folders) if os.path.exists(p)]
    rng.shuffle(paths)
    n_change = len(paths) // 100
    n_delete = len(paths) // 200
    for p in paths[:n_change]:
        write(p, rng.randbytes(rng.randint(1024, 16384)), BASE_TIME + 10 ** 7)
    for p in paths[n_change:n_change + n_delete]:
        os.unlink(p)
    print("%d files changed, %d deleted" % (n_change, n_delete))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("action", choices=["create", "change"])
    parser.add_argument("dir")
    parser.add_argument("--files", type=int, default=20000)
    parser.add_argument("--folders", type=int, default=1000)
    parser.add_argument("--large", type=int, default=3)
    parser.add_argument("--large-mb", type=int, default=100)
    parser.add_argument("--seed", type=int, default=7)
    args = parser.parse_args()
    if args.action == "create":
        create(args)
    else:
        change(args)
    return 0


if __name__ == "__main__":
    sys.exit(main())
