#!/usr/bin/python3
"""Writes the seed inputs of the fuzz targets other than fuzz_frames (make_frame_seeds writes
those): small real images, fonts cut down to a few glyphs from the installed fonts, code page
949 and UTF-8 texts with input events, recorder HTTP replies and CGI replies.

Usage: /usr/bin/python3 make_seeds.py [corpus directory]  (needs python3-pil and python3-fonttools)
"""
import io
import os
import struct
import sys

from PIL import Image
from fontTools import subset

corpus = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "corpus")


def write(target, name, data):
    d = os.path.join(corpus, target)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)


def image(mode, size, fmt, **kw):
    img = Image.new(mode, size)
    px = img.load()
    for y in range(size[1]):
        for x in range(size[0]):
            v = (x * 37 + y * 11) % 256
            if mode in ("RGB", "RGBA"):
                px[x, y] = (v, 255 - v, (x * y) % 256) + ((v // 2 + 64,) if mode == "RGBA" else ())
            elif mode in ("L", "P"):
                px[x, y] = v % (16 if mode == "P" else 256)
            elif mode == "LA":
                px[x, y] = (v, 200)
            elif mode == "I;16":
                px[x, y] = v * 257
            elif mode == "1":
                px[x, y] = (x + y) % 2
    out = io.BytesIO()
    img.save(out, fmt, **kw)
    return out.getvalue()


def images():
    t = "fuzz_images"
    write(t, "rgb.png", image("RGB", (7, 5), "PNG"))
    write(t, "rgba.png", image("RGBA", (6, 4), "PNG"))
    write(t, "grey.png", image("L", (5, 3), "PNG"))
    write(t, "grey_alpha.png", image("LA", (3, 3), "PNG"))
    write(t, "palette.png", image("P", (9, 2), "PNG"))
    write(t, "interlaced.png", image("RGB", (9, 9), "PNG", interlace=1))
    write(t, "grey16.png", image("I;16", (4, 4), "PNG"))
    write(t, "mono.png", image("1", (10, 3), "PNG"))
    write(t, "rgb.jpg", image("RGB", (8, 8), "JPEG", quality=80))
    write(t, "progressive.jpg", image("RGB", (16, 9), "JPEG", progressive=True))
    write(t, "grey.jpg", image("L", (8, 4), "JPEG"))
    write(t, "rgb.bmp", image("RGB", (5, 3), "BMP"))
    write(t, "palette.bmp", image("P", (5, 3), "BMP"))
    write(t, "rgb.gif", image("P", (6, 6), "GIF"))
    # A 32-bit BMP with colour masks, which the BMP loader takes as it stands.
    w, h = 3, 2
    rows = b"".join(bytes([x * 40, y * 90, 200, 255]) for y in range(h) for x in range(w))
    info = struct.pack("<IiiHHIIiiII", 56, w, h, 1, 32, 3, len(rows), 2835, 2835, 0, 0)
    masks = struct.pack("<III", 0x00FF0000, 0x0000FF00, 0x000000FF)
    head = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(masks) + len(rows), 0, 0,
                       14 + len(info) + len(masks))
    write(t, "bitfields32.bmp", head + info + masks + rows)
    # Found by the fuzzer: a Huffman table counting more than 256 codes.
    jpg = bytearray(image("RGB", (8, 8), "JPEG", quality=80))
    dht = jpg.index(b"\xff\xc4")
    jpg[dht + 5 + 14] = 200
    jpg[dht + 5 + 15] = 200
    write(t, "jpeg_huffman_table_of_400_codes.jpg", bytes(jpg))


def fonts():
    t = "fuzz_fonts"
    sources = [
        ("nanum_gothic.ttf", "/usr/share/fonts/truetype/nanum/NanumGothic.ttf",
         "Ag \uac00\ub098\ud55c 0123 W\u00e9 fi"),
        ("roboto_bold.ttf", "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Bold.ttf",
         "AgW\u00e9 fi0123 AV To"),
        ("dejavu_sans.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
         "AgW\u00e9 fiAV To 0123 \u03a9"),
        ("entypo.ttf", "/usr/share/fonts/truetype/fonts-entypo/entypo.ttf", None),
        ("fontawesome.ttf", "/usr/share/fonts/truetype/font-awesome/fontawesome-webfont.ttf", None),
    ]
    for name, path, text in sources:
        if not os.path.exists(path):
            continue
        opts = subset.Options()
        opts.layout_features = ["kern", "liga"]
        opts.notdef_outline = True
        opts.hinting = False
        font = subset.load_font(path, opts)
        s = subset.Subsetter(opts)
        if text:
            s.populate(text=text)
        else:
            cmap = font.getBestCmap()
            s.populate(unicodes=sorted(cmap)[:6] + [0xF000, 0xE000])
        s.subset(font)
        out = io.BytesIO()
        font.save(out)
        write(t, name, out.getvalue())


def text():
    t = "fuzz_text"
    ga, na, han = "\uac00", "\ub098", "\ud55c"
    cp = lambda s: s.encode("cp949")
    # byte 0: format; the text; NUL; (kind, value) events (see fuzz_text.cpp).
    def ev(*pairs):
        return bytes(v for p in pairs for v in p)
    typed = ev((0, ord("1")), (0, ord("2")), (1, 3), (2, 0), (2, 0x80), (2, 4), (0, 0xB0),
               (0, 0xA1), (2, 5), (3, 40), (5, 0), (4, 90), (5, 0), (7, 0), (2, 6))
    write(t, "cp949_mixed", b"\x00" + cp("ab" + ga + na + "1" + han) + b"\x00" + typed)
    write(t, "utf8_mixed", b"\x00" + ("ab" + ga + na + han + " \u00e9\U0001F600").encode()
          + b"\x00" + typed)
    write(t, "digits_format", b"\x01" + b"123" + b"\x00" + ev((0, ord("4")), (0, ord("x")),
                                                                (2, 4), (6, 0), (6, 1), (2, 6)))
    write(t, "broken_cp949", b"\x00" + b"\xb0\xa1\xb0\x80\xff\xc7" + b"\x00"
          + ev((0, 0xC7), (0, 0x20), (0, 0xC7), (0, 0xD1), (2, 0), (2, 1), (2, 5), (2, 4)))
    write(t, "broken_utf8", b"\x03" + b"A\xe0\x80\xaf\xed\xa0\x80\xf4\x90\x80\x80\xc3" + b"\x00"
          + ev((1, 0), (1, 255), (8, 190), (3, 0), (4, 200), (5, 0)))
    write(t, "spin_ip_format", b"\x82" + b"192.168.0.1" + b"\x00"
          + ev((8, 100), (8, 195), (3, 195), (2, 3), (0, 190), (0, 110), (0, 96), (2, 6)))


def http():
    t = "fuzz_history_reply"
    body = ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<RecordInfoByMonth>\n"
            "<RecordInfo>0,1,1,0,0,1,0,0,0,1,1,1,0,0,0,0,0,0,0,0,0,0,1,0,0,0,0,0,0,0,1</RecordInfo>\n"
            "</RecordInfoByMonth>\n")
    def reply(status, body, extra=""):
        return ("HTTP/1.1 %d Status\r\nContent-Length: %d\r\nConnection: close\r\n%s\r\n%s"
                % (status, len(body.encode()), extra, body)).encode()
    def chunked(status, chunks, extra=""):
        out = "HTTP/1.1 %d Status\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n%s\r\n" % (
            status, extra)
        for c in chunks:
            out += "%x\r\n%s\r\n" % (len(c), c)
        return (out + "0\r\n\r\n").encode()
    write(t, "ok", reply(200, body, "Content-Type: text/xml\r\n"))
    write(t, "chunked", chunked(200, [body[:40], body[40:90], body[90:]]))
    write(t, "unauthorized", reply(401, "<html>401</html>",
                                   "WWW-Authenticate: Basic realm=\"recorder\"\r\n"))
    write(t, "redirect", reply(302, "", "Location: http://127.0.0.1/elsewhere\r\n"))
    write(t, "no_length", ("HTTP/1.0 200 OK\r\n\r\n" + body).encode())
    write(t, "nested_tags", reply(200, "<RecordInfo><RecordInfo>1</RecordInfo></RecordInfo>"
                                       "<RecordInfo/><RecordInfo>"))
    write(t, "short_body", b"HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n<RecordInfo>1,0")


def cgi():
    t = "fuzz_cgi_reply"
    info = ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DeviceInfo>\n<DeviceName>Recorder</DeviceName>\n"
            "<DeviceID>KVSIM-0001</DeviceID>\n<Model>NVR-16</Model>\n"
            "<VideoInputChannels>%s</VideoInputChannels>\n</DeviceInfo>\n")
    write(t, "sixteen", (info % "16").encode())
    write(t, "padded_sign", (info % " +0032 ").encode())
    write(t, "too_large", (info % "99999999999").encode())
    write(t, "printf_text", (info % "%s%n%x").encode())
    write(t, "unclosed", b"<DeviceInfo><VideoInputChannels>8")
    write(t, "embedded_nul", b"<VideoInputChannels>4\x00</VideoInputChannels>")


images()
fonts()
text()
http()
cgi()
