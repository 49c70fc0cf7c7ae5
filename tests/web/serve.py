"""Serves a folder on 127.0.0.1 with the types a WebAssembly site needs.

    serve.py FOLDER PORT
"""

import functools
import http.server
import sys

from browser import QuietHandler


def main():
    folder, port = sys.argv[1], int(sys.argv[2])
    handler = functools.partial(QuietHandler, directory=folder)
    with http.server.ThreadingHTTPServer(("127.0.0.1", port), handler) as server:
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass


if __name__ == "__main__":
    main()
