#!/usr/bin/env python3
"""Writes the small reference pictures (JPEG) of the AR markers.

Each picture is a 64 x 64 RGB pattern of its own, made from its name, so that the pictures
differ and a run repeats byte for byte. Encoded with libturbojpeg through ctypes.

    scripts/make-ar-pictures.py OUT_DIR NAME...
"""
import ctypes
import hashlib
import os
import sys

SIZE = 64
TJPF_RGB = 0
TJSAMP_444 = 0


def pattern(name):
    seed = hashlib.sha256(name.encode("utf-8")).digest()
    pixels = bytearray()
    for y in range(SIZE):
        for x in range(SIZE):
            cell = ((x // 8) + (y // 8) * 8) % len(seed)
            v = seed[cell]
            pixels += bytes((v, (v * 7 + x * 3) & 255, (v * 13 + y * 5) & 255))
    return bytes(pixels)


def encode(tj, pixels):
    handle = tj.tjInitCompress()
    if not handle:
        raise RuntimeError("tjInitCompress failed")
    out = ctypes.POINTER(ctypes.c_ubyte)()
    size = ctypes.c_ulong(0)
    src = (ctypes.c_ubyte * len(pixels)).from_buffer_copy(pixels)
    rc = tj.tjCompress2(handle, src, SIZE, SIZE * 3, SIZE, TJPF_RGB, ctypes.byref(out), ctypes.byref(size),
                        TJSAMP_444, 85, 0)
    if rc != 0:
        raise RuntimeError("tjCompress2 failed")
    data = ctypes.string_at(out, size.value)
    tj.tjFree(out)
    tj.tjDestroy(handle)
    return data


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    tj = ctypes.CDLL("libturbojpeg.so.0")
    tj.tjInitCompress.restype = ctypes.c_void_p
    tj.tjCompress2.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                               ctypes.c_int, ctypes.POINTER(ctypes.POINTER(ctypes.c_ubyte)),
                               ctypes.POINTER(ctypes.c_ulong), ctypes.c_int, ctypes.c_int, ctypes.c_int]
    tj.tjFree.argtypes = [ctypes.c_void_p]
    tj.tjDestroy.argtypes = [ctypes.c_void_p]
    out_dir = sys.argv[1]
    os.makedirs(out_dir, exist_ok=True)
    for name in sys.argv[2:]:
        with open(os.path.join(out_dir, name + ".jpg"), "wb") as f:
            f.write(encode(tj, pattern(name)))


if __name__ == "__main__":
    main()
