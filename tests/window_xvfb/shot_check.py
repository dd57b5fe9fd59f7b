"""The screenshots the SDL window wrote: the BMP equals the presented picture
exactly, the JPEG is within 35 dB PSNR of it."""
import math
import sys

from PIL import Image


def expected(x, y):
    return (x * 255 // 319, y * 255 // 239, 128)


def main():
    folder = sys.argv[1]
    bmp = Image.open(folder + "/shot.bmp").convert("RGB")
    if bmp.size != (320, 240):
        print("BMP size", bmp.size)
        return 1
    bad = [(x, y) for y in range(240) for x in range(320) if bmp.getpixel((x, y)) != expected(x, y)]
    if bad:
        print("BMP differs at", len(bad), "pixels, first", bad[0], bmp.getpixel(bad[0]), expected(*bad[0]))
        return 1
    jpg = Image.open(folder + "/shot.jpg").convert("RGB")
    if jpg.size != (320, 240):
        print("JPEG size", jpg.size)
        return 1
    err = 0
    for y in range(240):
        for x in range(320):
            a, b = jpg.getpixel((x, y)), expected(x, y)
            err += sum((a[i] - b[i]) ** 2 for i in range(3))
    mse = err / (320 * 240 * 3)
    psnr = 99.0 if mse == 0 else 10 * math.log10(255 * 255 / mse)
    print("JPEG PSNR %.1f dB" % psnr)
    return 0 if psnr > 35 else 1


if __name__ == "__main__":
    sys.exit(main())
