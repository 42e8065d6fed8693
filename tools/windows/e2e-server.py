#!/usr/bin/env python3
"""The local servers of tools/windows/e2e.sh in one, on 127.0.0.1: the token endpoint, the
catalogue with one album, its cover, the update check and the audio the yt-dlp stand-in
fetches. Writes its port to <folder>/port and every request, as a JSON line, to
<folder>/requests.log.
    e2e-server.py <folder> <signing key> <album.json> <audio map.json>
<album.json> is the catalogue's answer for album 1977 (its "{origin}" becomes this server's
address); <audio map.json> maps each yt-dlp query to a file in <folder>. The cover is
<folder>/cover.jpg."""
import hashlib
import hmac
import http.server
import json
import os
import sys
import threading
import time
import urllib.parse

folder, key, album_file, audio_file = sys.argv[1:5]
TOKEN = "e2e-token"
log_lock = threading.Lock()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, status, body, content_type="application/json"):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        query = urllib.parse.parse_qs(url.query)
        status, body, content_type = self.route(url.path, query)
        with log_lock, open(f"{folder}/requests.log", "a", encoding="utf-8") as log:
            record = {"path": url.path, "query": {k: v[0] for k, v in query.items()},
                      "status": status, "authorization": self.headers.get("Authorization", "")}
            log.write(json.dumps(record, ensure_ascii=False) + "\n")
        self.answer(status, body, content_type)

    def route(self, path, query):
        if path == "/api/apple_token.php":
            # The program signs the time stamp with the key it was given.
            ts = query.get("ts", [""])[0]
            expected = hmac.new(key.encode(), ts.encode(), hashlib.sha256).hexdigest()
            if not ts or not hmac.compare_digest(query.get("sig", [""])[0], expected):
                return 403, b'{"error": "bad signature"}', "application/json"
            if abs(time.time() - int(ts)) > 300:
                return 403, b'{"error": "stale request"}', "application/json"
            return 200, json.dumps({"token": TOKEN}).encode(), "application/json"
        if path == "/api/ytdlp_check.php":
            # The stand-in's own version: up to date, nothing is fetched.
            return 200, b'{"version": "2025.09.26"}', "application/json"
        if path == "/v1/catalog/us/albums/1977":
            if self.headers.get("Authorization") != "Bearer " + TOKEN:
                return 401, b'{"errors": [{"status": "401"}]}', "application/json"
            with open(album_file, encoding="utf-8") as f:
                text = f.read().replace("{origin}", origin)
            return 200, text.encode(), "application/json"
        if path == "/art/400x400.jpg":
            with open(f"{folder}/cover.jpg", "rb") as f:
                return 200, f.read(), "image/jpeg"
        if path == "/audio.m4a":
            with open(audio_file, encoding="utf-8") as f:
                audio = json.load(f)
            name = audio.get(query.get("q", [""])[0])
            if name is None:
                return 404, b"no such track", "text/plain"
            with open(f"{folder}/{name}", "rb") as f:
                return 200, f.read(), "audio/mp4"
        return 404, b"not found", "text/plain"


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
origin = f"http://127.0.0.1:{server.server_address[1]}"
# Renamed into place, so the script never reads half a number.
with open(f"{folder}/port.tmp", "w") as f:
    f.write(str(server.server_address[1]))
os.rename(f"{folder}/port.tmp", f"{folder}/port")
server.serve_forever()
