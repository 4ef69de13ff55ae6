#!/usr/bin/env python3
"""Where a web server's image-map module sends points of a map, and what it sends there.

map_points.py PORT MAP-PATH X,Y...

For every point: the map's answer to "MAP-PATH?X,Y" on 127.0.0.1:PORT (a redirection), then the
body the redirection's target answers, one line "X,Y STATUS BODY" per point (the body's bytes
as Python writes them).
"""
import http.client
import sys
import urllib.parse


def get(port, path):
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
    connection.request("GET", path)
    response = connection.getresponse()
    return response.status, response.getheader("Location"), response.read()


def main():
    port, map_path, points = int(sys.argv[1]), sys.argv[2], sys.argv[3:]
    for point in points:
        status, location, _ = get(port, map_path + "?" + point)
        body = b""
        if status == 302 and location:
            target = urllib.parse.urlsplit(location)
            status, _, body = get(port, target.path)
        print(point, status, repr(body))


if __name__ == "__main__":
    main()
