#!/usr/bin/env python3
"""Writes the layout fixtures of the tests (run from this folder).

Each fixture is small and shows one thing: a layout of each kind as the
designer writes it, or a file with one fault named by its file name."""
import struct

CRLF = "\r\n"
Q = '"'


def text(lines):
    return "".join(l + CRLF for l in lines).encode("cp1252")


def package(lines, pictures, index=None):
    body = text(lines)
    if index is None:
        index = "".join(f"{n}\t" for n in [len(body)] + [len(p) for p in pictures])
    return index.encode("ascii") + b"\xfe" + body + b"".join(pictures)


PNG = bytes.fromhex("89504e470d0a1a0a0000000d4948445200000001000000010806000000"
                    "1f15c4890000000d49444154789c63f8cfc0f01f0005000201a3fb4a"
                    "e70000000049454e44ae426082")
LOGO = b"LOGO-" + bytes(range(256)) + b"-END"

card_header = ("typcsz\tver4.20\twid85,60\thei54,00\tori2\tmalMall\tbakBaksida\ttblVilmaroN\t"
               f"mt1!!special:kd{Q}besnr{Q}!\tcheKortchip\t")
card_objects = [
    "typfim\tlft0,00\ttop0,00\twid85,60\thei54,00\tprn1\ttrp0\trat0\tdatbgb_kort.png",
    "typftx\tlft5,00\ttop5,00\twid40,00\thei6,00\taliright\tang0\tfnmArial\tfsz4\tfsp12\tfst1\tcol255\tfxs0\tdatVälkommen",
    "typdtx\tlft5,00\ttop12,00\twid40,00\thei6,00\tang90\tfnmArial\tfsz3,67\tfsp11\tfst0\tcol0\tprn0\tfxs0\topa80\twwp1\tvalBottom\tdatfnamn[DB]",
    f"typftx\tlft5,00\ttop20,00\twid60,00\thei6,00\tzzzFrånAnnatProgram\tang0\tfnmTimes New Roman\tfsz3\tfsp9\tfst3\tcol8421504\tgrp2\tdblstatus:2,3\tfxs10\tdat!!special:ft{Q}Hej {Q}!kd{Q}fnamn{Q}!ft{Q}, välkommen{Q}!",
    "typfim\tlft60,00\ttop5,00\twid20,00\thei10,00\ttrp1\ttpf2\tImFx=GrayScale\trat1\tang90\tdat\\Logo\\firma.png",
    "typpho\tlft60,00\ttop20,00\twid20,00\thei26,67\trat1\tang0\tposCenter\t",
    "typpho\tlft60,00\ttop48,00\twid20,00\thei5,00\tknd41\tang0\t",
    "typshp\tlft1,00\ttop1,00\twid83,60\thei52,00\tbcl-1\tpcl0\tpsz0,25\tknd0\t",
    f"typbam\tlft5,00\ttop40,00\twid50,00\thei10,00\tbtpCode39\tang0\ttdt00000000\tchk1\tdat!!special:kd{Q}besnr{Q}!",
    "typbar\tlft5,00\ttop30,00\twid40,00\thei8,00\tdig8\ttic0,75\ttin0,25\tang0\tchk1\tdat12345678",
    "typxyz\tokändTyp1\t",
]

open("card.vma", "wb").write(text([card_header] + card_objects))
open("card.vmb", "wb").write(package([card_header] + card_objects, [PNG, LOGO]))

back_header = "typcsz\tver4.20\twid85,60\thei54,00\ttblVilmaroN\t"
open("back.vmc", "wb").write(package([back_header,
    "typftx\tlft5,00\ttop5,00\twid70,00\thei6,00\taliCenter\tang180\tfnmArial\tfsz4\tfsp12\tfst2\tcol0\tena0\tctx1\tfxs0\tdatOm kortet hittas:\xff ring 08-123 45 67",
    "typfim\tlft60,00\ttop5,00\twid20,00\thei10,00\trat1\tdat\\Logo\\firma.png"], [LOGO]))

open("template.vmm", "wb").write(package(["typcsz\tver4.20\twid210,00\thei297,00\tori1\t",
    "typcrd\tlft10,00\ttop10,00\twid85,60\thei54,00\t",
    "typcrd\tlft10,00\ttop80,00\twid85,60\thei54,00\tbak1\tang90\tprn0\t"], []))

open("list.vml", "wb").write(package(["typcsz\tver4.20\twid210,00\thei297,00\ttblVilmaroN\t",
    "typlob\tlft10\ttop20\twid190,00\thei257,00\tbcl16777215\tpcl0\tpsz0,25\tfnmArial\trhe6\tfsz3,67\tfsp11\tfst0\tcol0\tron1\tcon1\trco40\tcco0\tcfnArial\tcfp11\tcft1\tcnmfnamn;enamn\tcwd200;200\t",
    "typftx\tlft10,00\ttop5,00\twid100,00\thei8,00\tang0\tfnmArial\tfsz5,33\tfsp16\tfst1\tcol0\tfxs0\tdatBesökare idag"], []))

open("labels.vme", "wb").write(package(["typcsz\tver4.20\twid210,00\thei297,00\ttblVilmaroN\temt10\teml5\temr5\temb10\tetk3\tetr8\t",
    "typdtx\tlft2,00\ttop2,00\twid60,00\thei6,00\tang0\tfnmArial\tfsz3,67\tfsp11\tfst0\tcol0\tfxs0\tdatfnamn[DB]"], []))

open("interface.vmi", "wb").write(package(["typcsz\tver4.20\twid160,00\thei120,00\ttblVilmaroN\t",
    "typdfl\tlft10,00\ttop10,00\twid50,00\tbcl-2147483643\tfnmMs Sans Serif\tfsz2,67\tfst0\tcol0\tlon1\tlfxFörnamn\tdatfnamn",
    "typdfl\tlft10,00\ttop30,00\twid120,00\thei20,00\tbcl16777215\tfnmMs Sans Serif\tfsz2,67\tfst0\tcol0\tmul1\tdatAnteckning"], []))

# Faults, each named by what it shows.
good = package([back_header, "typfim\tlft1,00\ttop1,00\twid2,00\thei2,00\trat1\tdatlogo.png"], [PNG])
body = text([back_header, "typfim\tlft1,00\ttop1,00\twid2,00\thei2,00\trat1\tdatlogo.png"])
open("WrongTextSize.vmc", "wb").write(package([back_header, "typfim\tlft1,00\ttop1,00\twid2,00\thei2,00\trat1\tdatlogo.png"], [PNG],
    index=f"{len(body) + 7}\t{len(PNG)}\t"))
open("PictureRunsPastEnd.vmc", "wb").write(package([back_header, "typfim\tlft1,00\ttop1,00\twid2,00\thei2,00\trat1\tdatlogo.png"], [PNG],
    index=f"{len(body)}\t{len(PNG) + 1000}\t"))
open("EmptyIndex.vmc", "wb").write(b"\xfe" + body)
open("IndexNotANumber.vmc", "wb").write(b"abc\t\xfe" + body)
open("NoSeparator.vmb", "wb").write(text([back_header, "typftx\tlft1,00\ttop1,00\twid10,00\thei5,00\tang0\tfnmArial\tfsp10\tfst0\tcol0\tfxs0\tdatvanlig text"]))
open("BadLines.vma", "wb").write(text([back_header,
    "typftx\tlft1,00\ttop1,00\twid10,00\thei5,00\tang0\tfnmArial\tfsp10\tcol0\tfxs0\tdatutan stil",
    "typshp\tlftx\ttop1,00\twid10,00\thei5,00\tbcl0\tpcl0\tknd0\t",
    "typftx\tlft1,00\ttop9,00\twid10,00\thei5,00\tang0\tfnmArial\tfsp10\tfst0\tcol0\tfxs0\tdatläses ändå"]))
open("BadPictureName.vmb", "wb").write(package([back_header, "typfim\tlft1,00\ttop1,00\twid2,00\thei2,00\trat1\tdat..\\..\\..\\etc\\passwd"], [PNG]))


# An old layout: a form stream with a text, a label, an image whose picture
# data are bigger than 64 KB, a control of an unlisted class and a barcode.
def s(t):
    b = t.encode("cp1252")
    return bytes([len(b)]) + b


def prop_int(name, v):
    if v < 256:
        return s(name) + b"\x02" + bytes([v])
    if v < 65536:
        return s(name) + b"\x03" + struct.pack("<H", v)
    return s(name) + b"\x04" + struct.pack("<I", v)


def prop_str(name, v, kind=6):
    return s(name) + bytes([kind]) + s(v)


def obj(cls, name, props):
    # The object's properties end with a byte 0, its (empty) list of children with another.
    return s(cls) + s(name) + b"".join(props) + b"\x00\x00"


stream = b"TPF0" + s("TfrmKort") + s("frmKort") + prop_int("Left", 0) + prop_int("Top", 0) \
    + prop_int("Width", 342) + prop_int("Height", 216) + b"\x00"
stream += obj("TkuRotateLabel", "Label1", [prop_int("Left", 20), prop_int("Top", 8), prop_int("Width", 160), prop_int("Height", 24),
    prop_str("Angle", "ang90", 7), prop_str("Caption", "Besökare"), prop_str("Font.Color", "clWindowText", 7),
    s("Font.Height") + b"\x02" + bytes([256 - 16]), prop_str("Font.Name", "Arial"), s("Font.Style") + b"\x0b" + s("fsBold") + b"\x00"])
stream += obj("TkuRotateDBText", "DBText1", [prop_int("Left", 20), prop_int("Top", 40), prop_int("Width", 160), prop_int("Height", 20),
    prop_str("DataField", "Memo", 7), prop_str("DataSource", "dsPerson", 7)])
big = bytes(70000)
stream += obj("TImage", "Image1", [prop_int("Left", 200), prop_int("Top", 8), prop_int("Width", 80), prop_int("Height", 100),
    prop_int("Tag", 7), s("Picture.Data") + b"\x0a" + struct.pack("<I", len(big)) + big])
stream += obj("TBevel", "Bevel1", [prop_int("Left", 999), prop_str("Caption", "okänd")])
stream += obj("TLabel", "Label2", [prop_int("Left", 4), prop_int("Top", 180), prop_int("Width", 300), prop_int("Height", 30),
    prop_str("Color", "clYellow", 7), prop_int("Tag", 0)])
stream += obj("Tku2of5", "Bar1", [prop_int("Left", 20), prop_int("Top", 120), prop_int("Width", 200), prop_int("Height", 40),
    prop_str("Text", "12345678"), prop_str("DataField", "besnr", 7)])
stream += b"\x00"
open("old.lay", "wb").write(stream)
