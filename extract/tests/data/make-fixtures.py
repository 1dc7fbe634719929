#!/usr/bin/python3
"""Makes the small media fixtures kept beside this script. Run once from this folder with
Debian's /usr/bin/python3 (python3-pil) and the ffmpeg command; the outputs are committed."""
import struct
import subprocess
import zlib

from PIL import Image, ImageDraw, ImageFont

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


def text_image(lines, size=(900, 260), alpha=False):
    mode = "RGBA" if alpha else "RGB"
    image = Image.new(mode, size, (255, 255, 255, 0) if alpha else "white")
    draw = ImageDraw.Draw(image)
    font = ImageFont.truetype(FONT, 40)
    for i, line in enumerate(lines):
        draw.text((30, 30 + i * 70), line, fill=(0, 0, 0, 255), font=font)
    return image


# Text that recognition must read back, on a transparent background (composited onto white).
text_image(["Invoice number 4721", "Quarterly budget review"], alpha=True).save("text.png", optimize=True)

# A scanned page: the same kind of text as a picture inside a PDF, with no text layer.
text_image(["Scanned contract page", "Signed in Warsaw"], size=(1240, 400)).convert("L").save(
    "scanned.pdf", resolution=150)

# A photo stored 40 x 30 that is shown turned by a quarter (orientation 6), with padded make.
photo = Image.new("RGB", (40, 30), (120, 160, 200))
exif = Image.Exif()
exif[0x0112] = 6
exif[0x010F] = "  Acme Optics \n"
exif[0x0110] = "Snap 1"
photo.save("rotated.jpg", exif=exif.tobytes(), quality=60)

# Make of spaces only: absent.
exif[0x0112] = 3
exif[0x010F] = "   "
photo.save("upside-down.jpg", exif=exif.tobytes(), quality=60)


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


# 30,000 x 30,000 one-bit PNG: a small file that would need gigabytes decoded.
side = 30000
row = b"\x00" + b"\x00" * (side // 8)
compressor = zlib.compressobj(9)
idat = b"".join(compressor.compress(row) for _ in range(side)) + compressor.flush()
with open("huge.png", "wb") as out:
    out.write(b"\x89PNG\r\n\x1a\n")
    out.write(png_chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 1, 0, 0, 0, 0)))
    out.write(png_chunk(b"IDAT", idat))
    out.write(png_chunk(b"IEND", b""))


def write_pdf(path, objects):
    """objects: list of bytes bodies; object i+1 is objects[i]; 1 is the catalog."""
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for number, body in enumerate(objects, start=1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    with open(path, "wb") as f:
        f.write(out)


def stream(data, extra=b""):
    return b"<< /Length %d %s >>\nstream\n" % (len(data), extra) + data + b"\nendstream"


# Two pages with a text layer.
page_text = [b"BT /F1 24 Tf 72 720 Td (Annual report of the garden club) Tj ET",
             b"BT /F1 24 Tf 72 720 Td (Second page about tomatoes) Tj ET"]
write_pdf("text.pdf", [
    b"<< /Type /Catalog /Pages 2 0 R >>",
    b"<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
    b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R /Resources << /Font << /F1 7 0 R >> >> >>",
    b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 6 0 R /Resources << /Font << /F1 7 0 R >> >> >>",
    stream(page_text[0]),
    stream(page_text[1]),
    b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
])

# A page whose drawing nests forms ten deep, each drawing the next ten times: 10^10 glyph runs.
depth = 10
objects = [
    b"<< /Type /Catalog /Pages 2 0 R >>",
    b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
    b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /XObject << /X 5 0 R >> >> >>",
    stream(b"/X Do " * 10),
]
for level in range(depth):
    number = 5 + level
    if level + 1 < depth:
        body = b"/X Do " * 10
        resources = b"/Resources << /XObject << /X %d 0 R >> >>" % (number + 1)
    else:
        body = b"BT /F1 12 Tf 10 10 Td (bomb) Tj ET"
        resources = b"/Resources << /Font << /F1 %d 0 R >> >>" % (number + 1)
    objects.append(stream(body, b"/Type /XObject /Subtype /Form /BBox [0 0 612 792] " + resources))
objects.append(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")
write_pdf("bomb.pdf", objects)

# A short video without make or model; then the same stream stored 64 x 48 and shown turned by
# a quarter (the rotation tag applies when the stream is copied), with QuickTime make and model.
subprocess.run(["ffmpeg", "-y", "-loglevel", "error", "-f", "lavfi", "-i",
                "testsrc=size=64x48:rate=10:duration=1", "-c:v", "libx264", "-preset",
                "ultrafast", "-crf", "40", "-pix_fmt", "yuv420p", "plain.mp4"], check=True)
subprocess.run(["ffmpeg", "-y", "-loglevel", "error", "-i", "plain.mp4", "-c", "copy",
                "-metadata:s:v:0", "rotate=90", "-movflags", "use_metadata_tags",
                "-metadata", "com.apple.quicktime.make=Acme ",
                "-metadata", "com.apple.quicktime.model=Phone 7",
                "rotated.mp4"], check=True)
# Half a second of audio.
subprocess.run(["ffmpeg", "-y", "-loglevel", "error", "-f", "lavfi", "-i",
                "sine=frequency=440:duration=0.5:sample_rate=8000", "-ac", "1", "tone.wav"],
               check=True)

with open("utf8.txt", "w", encoding="utf-8") as f:
    f.write("\n  Zażółć gęślą jaźń — grocery list  \n\n")
# 19 valid characters and one invalid byte: accepted; 9 and one: rejected.
with open("one-bad-in-twenty.txt", "wb") as f:
    f.write(b"abcdefghijklmnopqrs\xff")
with open("one-bad-in-ten.txt", "wb") as f:
    f.write(b"abcdefghi\xff")
