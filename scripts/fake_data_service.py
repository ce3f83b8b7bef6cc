#!/usr/bin/env python3
"""A local stand-in for the prayer-time data service, serving the real JAKIM
months kept in tests/data/jakim: for demos, screenshots and install checks.

  scripts/fake_data_service.py [port=8800]
Then: zentari --data-service http://127.0.0.1:8800 ...
Answers /v2/solat/<ZONE>?year=Y&month=M, /zones and /zones/<lat>/<lon> (always WLY01).

Scripts and tests import it and call start() to serve from a thread of their
own on a free loopback port; a subclass of DataService may fail on purpose.
"""
import http.server
import json
import os
import sys
import threading
import urllib.parse

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data", "jakim")


class Handler(http.server.BaseHTTPRequestHandler):
    def _send(self, status, body):
        data = body if isinstance(body, bytes) else json.dumps(body).encode()
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def do_GET(self):
        if self.server.fails(self.path):
            return self._send(503, {"error": "unavailable"})
        url = urllib.parse.urlsplit(self.path)
        parts = [urllib.parse.unquote(p) for p in url.path.split("/") if p]
        q = urllib.parse.parse_qs(url.query)
        if parts[:2] == ["v2", "solat"] and len(parts) == 3:
            name = f"{parts[2]}_{q.get('year', ['0'])[0]}_{q.get('month', ['0'])[0]}.json"
            path = os.path.join(DATA, os.path.basename(name))
            if os.path.isfile(path):
                with open(path, "rb") as f:
                    return self._send(200, f.read())
            return self._send(404, {"error": "no such month"})
        if parts == ["zones"]:
            with open(os.path.join(DATA, "zones.json"), "rb") as f:
                return self._send(200, f.read())
        if len(parts) == 3 and parts[0] == "zones":
            return self._send(200, {"zone": "WLY01", "state": "WLY", "district": "Kuala Lumpur"})
        if parts == ["ipgeo"]:
            return self._send(200, {"success": True, "latitude": 3.139, "longitude": 101.6869})
        self._send(404, {"error": "not found"})

    def log_message(self, *args):
        pass


class DataService(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, port=0):
        super().__init__(("127.0.0.1", port), Handler)
        self.url = f"http://127.0.0.1:{self.server_address[1]}"

    def fails(self, path):
        """Whether to answer this request with 503 instead."""
        return False


def start(service=None):
    """Serves @service (by default a new DataService on a free port) from a
    background thread and returns it; shutdown() stops it."""
    service = service or DataService()
    threading.Thread(target=service.serve_forever, daemon=True).start()
    return service


if __name__ == "__main__":
    DataService(int(sys.argv[1]) if len(sys.argv) > 1 else 8800).serve_forever()
