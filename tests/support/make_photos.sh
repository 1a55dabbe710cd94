#!/usr/bin/env bash
# Makes the pictures and videos of the date-taken tests into OUT/files, with
# the tools that write such files (ImageMagick, exiv2, ffmpeg, heif-enc), and
# copies beside them the table of the keys each sort type gives them
# (tests/photo_dates.txt), so that the Linux test and the one under wine read
# the same files and the same table. Every file is dated 2023-08-20 12:00 UTC,
# the date those without a date taken fall back on.
#   make_photos.sh OUT
set -euo pipefail

out=${1:?usage: make_photos.sh OUT}
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$out"
mkdir -p "$out/files" "$out/work"
files="$out/files"
work="$out/work"

# A small JPEG with the given EXIF or XMP settings (exiv2 -M commands).
picture() {
  local name=$1 size=$2
  shift 2
  convert -size "$size" xc:red "$work/$name.jpg"
  local command
  for command in "$@"; do exiv2 -M"$command" "$work/$name.jpg"; done
}

picture old 8x8 "set Exif.Photo.DateTimeOriginal 2019:12:31 23:59:59"
cp "$work/old.jpg" "$files/old.jpg"
picture newyear 8x8 "set Exif.Photo.DateTimeOriginal 2020:01:01 00:00:00"
cp "$work/newyear.jpg" "$files/newyear.jpg"
picture month-end 8x8 "set Exif.Photo.DateTimeOriginal 2021:03:31 23:59:59"
cp "$work/month-end.jpg" "$files/month-end.jpg"
picture month-start 8x8 "set Exif.Photo.DateTimeOriginal 2021:04:01 00:00:00"
cp "$work/month-start.jpg" "$files/month-start.jpg"
# In UTC this was New Year's Eve: the key keeps the camera's wall clock.
picture offset 8x8 "set Exif.Photo.DateTimeOriginal 2020:01:01 01:00:00" \
  "set Exif.Photo.OffsetTimeOriginal +05:00"
cp "$work/offset.jpg" "$files/offset.jpg"
# The original date before the digitized one.
picture both 8x8 "set Exif.Photo.DateTimeDigitized 2018:02:02 10:00:00" \
  "set Exif.Photo.DateTimeOriginal 2017:01:01 10:00:00"
cp "$work/both.jpg" "$files/both.jpg"
picture zeros 8x8 "set Exif.Photo.DateTimeOriginal 0000:00:00 00:00:00"
cp "$work/zeros.jpg" "$files/zeros.jpg"
picture xmp 8x8 "set Xmp.xmp.CreateDate 2016-03-01T10:00:00+01:00"
cp "$work/xmp.jpg" "$files/xmp.jpg"

convert -size 8x8 xc:red "$files/digitized.png"
exiv2 -M"set Exif.Photo.DateTimeDigitized 2018:07:04 10:00:00" "$files/digitized.png"
convert -size 8x8 xc:red "$files/picture.webp"
exiv2 -M"set Exif.Photo.DateTimeOriginal 2017:05:01 10:00:00" "$files/picture.webp"
convert -size 8x8 xc:red "$files/picture.tif"
exiv2 -M"set Exif.Photo.DateTimeOriginal 2015:01:01 00:00:00" "$files/picture.tif"
# heif-enc copies the JPEG's EXIF; 64x64, as exiv2 0.27 does not find the
# EXIF of libheif's smaller (gridded) pictures.
picture heif 64x64 "set Exif.Photo.DateTimeOriginal 2016:02:29 12:00:00"
heif-enc -q 50 "$work/heif.jpg" -o "$files/picture.heic" >/dev/null
heif-enc -A -q 50 "$work/heif.jpg" -o "$files/picture.avif" >/dev/null

# The EXIF block's first directory offset pointed far past its end.
cp "$work/old.jpg" "$files/damaged.jpg"
offset=$(grep -abo 'Exif' "$files/damaged.jpg" | head -n 1 | cut -d: -f1)
printf '\xff\xff\xff\x7f' | dd of="$files/damaged.jpg" bs=1 seek=$((offset + 10)) conv=notrunc status=none
# Cut off inside the EXIF block.
head -c 60 "$work/old.jpg" >"$files/truncated.jpg"
echo "not a picture" >"$files/text.jpg"

video() {
  local name=$1
  shift
  ffmpeg -nostdin -loglevel error -f lavfi -i color=c=black:s=16x16:d=1 -c:v libx264 "$@" "$files/$name"
}
# The movie header's creation time, in UTC: 00:30 on New Year's Day, still
# that day in the tests' zones (UTC and Europe/Berlin).
video movie.mp4 -metadata creation_time=2020-01-01T00:30:00Z
video movie.m4v -metadata creation_time=2020-01-01T00:30:00Z -f ipod
video movie.3gp -metadata creation_time=2020-01-01T00:30:00Z -f 3gp
# QuickTime's date text with its offset, written as the camera's wall clock
# (in UTC already 1 July).
video quicktime.mov -metadata date=2021-06-30T23:10:00-0500 -metadata creation_time=2019-01-01T00:00:00Z -f mov

touch -d @1692532800 "$files"/*
cp "$here/../photo_dates.txt" "$out/photo_dates.txt"
rm -rf "$work"
