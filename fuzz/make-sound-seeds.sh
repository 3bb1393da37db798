#!/usr/bin/env bash
# Writes the seeds of sound_fuzz (fuzz/corpus/sound) with ffmpeg: a short MP3
# with its information frame, a PCM wave file and an IMA ADPCM wave file.
set -euo pipefail
out=$(cd "$(dirname "$0")" && pwd)/corpus/sound
mkdir -p "$out"
tone="aevalsrc=0.5*cos(2*PI*440*t):s=8000"
ffmpeg -loglevel error -y -f lavfi -i "$tone:d=0.15" -c:a libmp3lame -b:a 8k "$out/tone.mp3"
ffmpeg -loglevel error -y -f lavfi -i "$tone:d=0.01" -c:a pcm_s16le "$out/tone.wav"
ffmpeg -loglevel error -y -f lavfi -i "$tone:d=0.05" -c:a adpcm_ima_wav -block_size 64 "$out/adpcm.wav"
