# Shared by scripts/demo and scripts/bench (sourced, not run): the demo
# programme world with media made by ffmpeg, the fake server serving it, and
# settings and endpoints of the run's own.

# lag_demomedier DIR: a few seconds of HLS (video variant, separate audio
# rendition, master playlist) and a cover picture in DIR.
lag_demomedier() {
  local d=$1
  mkdir -p "$d"
  ffmpeg -hide_banner -loglevel error -y \
    -f lavfi -i "testsrc=size=640x360:rate=25:duration=6" \
    -c:v libx264 -preset ultrafast -g 50 -an \
    -f hls -hls_time 2 -hls_playlist_type vod -hls_segment_filename "$d/video_%03d.ts" "$d/video.m3u8"
  ffmpeg -hide_banner -loglevel error -y \
    -f lavfi -i "sine=frequency=440:duration=3" -f lavfi -i "sine=frequency=660:duration=3" \
    -filter_complex "[0][1]concat=n=2:v=0:a=1" -c:a aac -b:a 96k \
    -f hls -hls_time 2 -hls_playlist_type vod -hls_segment_filename "$d/lyd_%03d.ts" "$d/lyd.m3u8"
  ffmpeg -hide_banner -loglevel error -y -f lavfi -i "testsrc=size=320x180:duration=1" -frames:v 1 "$d/omslag.jpg"
  cat > "$d/master.m3u8" <<'M3U8'
#EXTM3U
#EXT-X-VERSION:3
#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID="aac",NAME="Norsk",LANGUAGE="no",DEFAULT=YES,AUTOSELECT=YES,URI="lyd.m3u8"
#EXT-X-STREAM-INF:BANDWIDTH=128000,CODECS="mp4a.40.2",AUDIO="aac"
lyd.m3u8
#EXT-X-STREAM-INF:BANDWIDTH=900000,AVERAGE-BANDWIDTH=800000,RESOLUTION=640x360,CODECS="avc1.64001e,mp4a.40.2",AUDIO="aac"
video.m3u8
M3U8
}

# lag_hd_medier DIR SEKUNDER: a programme of SEKUNDER seconds in 1080p at 25
# fps, as a broadcaster sends it: 6 s HLS segments of H.264 video near 5 Mbit/s,
# AAC audio in its own rendition, a master playlist with the audio group.
lag_hd_medier() {
  local d=$1 s=$2
  mkdir -p "$d"
  ffmpeg -hide_banner -loglevel error -y \
    -f lavfi -i "testsrc2=size=1920x1080:rate=25:duration=$s" \
    -c:v libx264 -preset ultrafast -b:v 5M -maxrate 5M -bufsize 10M -g 150 -keyint_min 150 -sc_threshold 0 -an \
    -f hls -hls_time 6 -hls_playlist_type vod -hls_segment_filename "$d/video_%03d.ts" "$d/video.m3u8"
  ffmpeg -hide_banner -loglevel error -y \
    -f lavfi -i "sine=frequency=440:beep_factor=4:duration=$s" -c:a aac -b:a 128k \
    -f hls -hls_time 6 -hls_playlist_type vod -hls_segment_filename "$d/lyd_%03d.ts" "$d/lyd.m3u8"
  cat > "$d/master.m3u8" <<'M3U8'
#EXTM3U
#EXT-X-VERSION:3
#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID="aac",NAME="Norsk",LANGUAGE="no",DEFAULT=YES,AUTOSELECT=YES,URI="lyd.m3u8"
#EXT-X-STREAM-INF:BANDWIDTH=160000,CODECS="mp4a.40.2",AUDIO="aac"
lyd.m3u8
#EXT-X-STREAM-INF:BANDWIDTH=5600000,AVERAGE-BANDWIDTH=5200000,RESOLUTION=1920x1080,FRAME-RATE=25.000,CODECS="avc1.42c028,mp4a.40.2",AUDIO="aac"
video.m3u8
M3U8
}

# start_tjener [--delay-ms N] [--connect-delay-ms M] ARBEID WORLD...: starts the fake
# server on the worlds, answering every request N ms late (and the first on each
# new connection M ms later still) when asked; sets $tjener (pid) and
# $port. The caller stops it.
start_tjener() {
  local forsinkelse=()
  while [ "$1" = --delay-ms ] || [ "$1" = --connect-delay-ms ]; do
    forsinkelse+=("$1" "$2")
    shift 2
  done
  local arbeid=$1
  shift
  local args=()
  for w in "$@"; do args+=(--world "$w"); done
  python3 tests/fake/server.py "${args[@]}" "${forsinkelse[@]}" \
    --port-file "$arbeid/porter" --log "$arbeid/foresporsler.jsonl" --cert-dir "$arbeid/sert" \
    > "$arbeid/tjener.txt" 2>&1 &
  tjener=$!
  for _ in $(seq 1 200); do
    [ -s "$arbeid/porter" ] && break
    sleep 0.1
  done
  port=$(cut -d' ' -f1 "$arbeid/porter")
}

# skriv_oppsett ARBEID PORT [VALG=VERDI...]: endpoints on the fake hosts and a
# settings file with ut/ and temp/ under ARBEID; exports the variables that
# make build/vmt-strimhent use them.
skriv_oppsett() {
  local arbeid=$1 p=$2
  shift 2
  mkdir -p "$arbeid/ut" "$arbeid/temp" "$arbeid/config"
  cat > "$arbeid/endepunkter.ini" <<INI
[Endepunkter]
ProgramApi=http://psapi.vmt.localhost:$p
ProgramApiAlt1=http://psapi-ne.vmt.localhost:$p
ProgramApiAlt2=http://psapi-we.vmt.localhost:$p
TvWeb=http://tv.vmt.localhost:$p
Domene=vmt.localhost:$p
BarneDomene=vmtsuper.localhost:$p
SvtPlay=www.svtplay.localhost:$p
SvtFlow=www.svtflow.localhost:$p
OppetArkiv=www.oppetarkiv.localhost:$p
Aftenposten=aftenposten.localhost:$p
Vgtv=www.vgtv.localhost:$p
VideoApi=svp.vg.localhost:$p
INI
  {
    echo "[Sti]"
    echo "Ut=$arbeid/ut"
    echo "Temp=$arbeid/temp"
    echo "ffmpeg.exe=$(command -v ffmpeg)"
    echo "mkvpropedit.exe=$(command -v mkvpropedit)"
    echo "[Valg]"
    for v in "$@"; do echo "$v"; done
  } > "$arbeid/config/VMT-strimhent.ini"
  export VMT_STRIMHENT_ENDEPUNKTER="$arbeid/endepunkter.ini"
  export XDG_CONFIG_HOME="$arbeid/config"
  # The download list, the followed series and the saved episodes stay in the
  # run's own folder, never among the user's.
  export XDG_DATA_HOME="$arbeid/data"
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    export QT_QPA_PLATFORM=offscreen
  fi
}
