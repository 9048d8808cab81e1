#!/bin/sh
# Makes the desktop icon docs/quorvel.png (128 x 128) from the game's own art: the four players'
# cube faces, two by two. Run from the repository root (make assets does); needs ImageMagick.
set -e
T=Quorvel/Texturefiles
convert \( "$T/Blue.jpg" "$T/Red.jpg" +append \) \( "$T/Green.jpg" "$T/Yellow.jpg" +append \) -append \
    -resize 128x128 -strip PNG24:docs/quorvel.png
