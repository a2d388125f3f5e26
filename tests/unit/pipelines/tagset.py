#!/usr/bin/python3
"""Prints the tags of an audio file as mutagen reads them: one KEY=value
line per tag, sorted. ID3 frames by their frame id (TXXX with its
description), Vorbis comments upper-cased, MP4 atoms by name. An ID3v1 tag
at the end of the file prints as ID3v1=present."""
import sys

import mutagen
from mutagen._vorbis import VComment
from mutagen.id3 import ID3

path = sys.argv[1]
lines = []
audio = mutagen.File(path)
if isinstance(getattr(audio, "tags", None), ID3):
    for frame in audio.tags.values():
        key = frame.FrameID
        if key == "TXXX":
            key += ":" + frame.desc
        if key == "APIC":
            value = "picture"
        elif hasattr(frame, "url"):
            value = frame.url
        else:
            value = str(frame)
        lines.append(key + "=" + value)
elif audio is not None and audio.tags is not None:
    for key, values in audio.tags.items():
        if key.startswith("----"):
            values = [bytes(v).decode() for v in values]
        elif key == "covr":
            values = ["picture"]
        if isinstance(audio.tags, VComment):
            key = key.upper()
        lines.append(key + "=" + str(values[0] if isinstance(values, list) else values))
with open(path, "rb") as f:
    f.seek(-128, 2)
    if f.read(3) == b"TAG":
        lines.append("ID3v1=present")
print("\n".join(sorted(lines)))
