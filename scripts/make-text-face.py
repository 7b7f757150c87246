#!/usr/bin/python3
"""Makes the program's text face, Resources/AlataRegular.ttf, from Debian's fonts-quicksand.

The screens look the face up by the family name "Alata", so the copy is renamed; the font is
under the SIL Open Font License 1.1, which allows modified versions under a new name (the
original names no Reserved Font Name). Its licence is kept beside it in Resources/licences/.
"""
import pathlib
import shutil
import sys

from fontTools.ttLib import TTFont

SOURCE = pathlib.Path("/usr/share/fonts/truetype/quicksand/Quicksand-Medium.ttf")
LICENCE = pathlib.Path("/usr/share/doc/fonts-quicksand/copyright")

FAMILY = "Alata"
STYLE = "Regular"


def main(resources: pathlib.Path) -> None:
    # The source's own dates stay, so the same package always gives the same bytes.
    font = TTFont(SOURCE, recalcTimestamp=False)
    names = font["name"]
    copyright_text = names.getDebugName(0)

    # Only the Windows Unicode English names are kept; they are the ones the font loaders read.
    names.names = []
    for name_id, text in (
        (0, copyright_text),
        (1, FAMILY),
        (2, STYLE),
        (3, f"{FAMILY}-{STYLE};ORK8810"),
        (4, f"{FAMILY} {STYLE}"),
        (5, "Version 3.000; modified from Quicksand Medium: renamed"),
        (6, f"{FAMILY}-{STYLE}"),
        (13, "This Font Software is licensed under the SIL Open Font License, Version 1.1."),
        (14, "https://openfontlicense.org"),
    ):
        names.setName(text, name_id, 3, 1, 0x409)

    os2 = font["OS/2"]
    os2.usWeightClass = 400
    os2.fsSelection = (os2.fsSelection & ~0b1100001) | 0b1000000  # REGULAR, neither italic nor bold
    font["head"].macStyle = 0

    resources.mkdir(parents=True, exist_ok=True)
    font.save(resources / "AlataRegular.ttf")

    licences = resources / "licences"
    licences.mkdir(exist_ok=True)
    shutil.copyfile(LICENCE, licences / "AlataRegular-OFL.txt")


if __name__ == "__main__":
    main(pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "Resources"))
