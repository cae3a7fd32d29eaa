#!/usr/bin/env bash
# Draws the server launcher's pictures with ImageMagick (package imagemagick)
# and writes them where the launcher finds them:
#  - QV7300ServerLauncherBG.bmp at the repository root (the launcher's working
#    folder): the banner above the tab pages, 788 x 178 (the banner's inside),
#    24-bit BMP;
#  - Tools/QV7ServerLauncher/QV7ServerLauncher/bitmaps/<id>.png: the program's
#    icon (128) and the control library's button and item pictures, each an
#    image with its mask (black where the image shows, white where the
#    background shows through), compiled in as Qt resources.
# The results are committed; run this again only to change a picture, then
# review the window checks' pictures (tests/fixtures/launcher).
set -euo pipefail
cd "$(dirname "$0")/.."

out=Tools/QV7ServerLauncher/QV7ServerLauncher/bitmaps
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
font_bold=DejaVu-Sans-Bold
font=DejaVu-Sans

# --- Banner -----------------------------------------------------------------
# A dusk sky over terraced quarry walls, with the program's name. Everything is
# drawn here from shapes and gradients.
w=788 h=178
convert -size ${w}x${h} gradient:'#1d3557-#e9a66b' "$tmp/sky.png"
convert -size ${w}x${h} xc:none \
  -fill '#3d2f2a' -draw "polygon 0,178 0,120 90,120 90,104 170,104 170,90 250,90 250,112 330,112 330,128 420,128 420,100 500,100 500,84 560,84 560,70 640,70 640,96 720,96 720,116 788,116 788,178" \
  -fill '#5a463c' -draw "polygon 0,178 0,146 120,146 120,136 230,136 230,150 360,150 360,140 470,140 470,132 600,132 600,144 700,144 700,138 788,138 788,178" \
  -fill '#7a6150' -draw "polygon 0,178 0,164 180,164 180,158 400,158 400,166 620,166 620,160 788,160 788,178" \
  "$tmp/walls.png"
convert -size ${w}x${h} xc:none -fill '#fff4d8' -draw "circle 655,44 655,70" -blur 0x6 "$tmp/sun.png"
convert "$tmp/sky.png" "$tmp/sun.png" -composite "$tmp/walls.png" -composite \
  -font "$font_bold" -pointsize 40 -fill '#10141c' -annotate +26+62 'QV7300' \
  -fill '#f2f2f2' -annotate +24+60 'QV7300' \
  -font "$font" -pointsize 20 -fill '#10141c' -annotate +27+91 'Dedicated Server Launcher' \
  -fill '#e8e8e8' -annotate +26+90 'Dedicated Server Launcher' \
  -type TrueColor -depth 8 BMP3:QV7300ServerLauncherBG.bmp

# --- Button and item pictures ------------------------------------------------
# pair IMAGE_ID MASK_ID WIDTH HEIGHT DRAW...: draws the shapes on a transparent
# canvas; the image is the shapes on black, the mask their outline.
pair() {
  local image=$1 mask=$2 size=$3x$4
  shift 4
  convert -size "$size" xc:none "$@" "$tmp/shape.png"
  convert "$tmp/shape.png" -background black -alpha remove -alpha off -strip -type TrueColor -depth 8 \
    "PNG24:$out/$image.png"
  convert "$tmp/shape.png" -alpha extract -threshold 50% -negate -strip -type Grayscale -depth 8 \
    "PNG8:$out/$mask.png"
}
edge='#20303a'
# 8: add a configuration (131, 132): a green plus.
pair 131 132 12 12 -fill '#3c9a3c' -stroke "$edge" -draw 'polygon 4,0 7,0 7,4 11,4 11,7 7,7 7,11 4,11 4,7 0,7 0,4 4,4'
# 9: remove a configuration (133, 130): a red minus.
pair 133 130 12 12 -fill '#c0392b' -stroke "$edge" -draw 'rectangle 0,4 11,7'
# 10 and 11: add to and remove from the map list (139, 140; 137, 138).
pair 139 140 12 12 -fill '#2e6da4' -stroke "$edge" -draw 'polygon 3,0 9,5 9,6 3,11'
pair 137 138 12 12 -fill '#2e6da4' -stroke "$edge" -draw 'polygon 8,0 2,5 2,6 8,11'
# 15 and 16: move an entry up and down (141, 134; 135, 136).
pair 141 134 12 12 -fill '#2e6da4' -stroke "$edge" -draw 'polygon 0,8 5,2 6,2 11,8'
pair 135 136 12 12 -fill '#2e6da4' -stroke "$edge" -draw 'polygon 0,3 5,9 6,9 11,3'
# 28: the mark beside the selected option row (145, 144): a small pen.
pair 145 144 12 14 -fill '#d9a441' -stroke "$edge" -draw 'polygon 9,1 11,3 4,10 1,12 2,9' \
  -fill '#f0e0c0' -draw 'polygon 2,9 4,10 1,12'
# 23: automatic recording on (150, 149): a red dot.
pair 150 149 16 14 -fill '#d62d20' -stroke '#5a1010' -draw 'circle 8,7 8,2'
# 22: a map list entry whose level is missing (147, 148): a warning sign.
pair 147 148 16 14 -fill '#f2c230' -stroke "$edge" -draw 'polygon 8,0 15,13 0,13' \
  -stroke none -fill "$edge" -draw 'rectangle 7,4 8,9' -draw 'rectangle 7,11 8,12'

# 128: the program's icon, 32 x 32 with transparency: a server box before the
# terraced wall of the banner.
convert -size 32x32 xc:none \
  -fill '#5a463c' -draw 'polygon 0,31 0,18 8,18 8,12 16,12 16,6 24,6 24,14 31,14 31,31' \
  -fill '#2b3a4a' -stroke '#10141c' -draw 'roundrectangle 6,14 25,29 2,2' \
  -stroke none -fill '#6fbf73' -draw 'rectangle 9,17 11,18' -draw 'rectangle 9,22 11,23' \
  -fill '#9aa7b4' -draw 'rectangle 14,17 22,18' -draw 'rectangle 14,22 22,23' \
  -strip "PNG32:$out/128.png"

echo "wrote QV7300ServerLauncherBG.bmp and $(ls "$out" | grep -c '\.png$') pictures in $out"
