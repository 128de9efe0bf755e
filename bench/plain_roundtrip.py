#!/usr/bin/env python3
"""The round trip as a program outside the suite sees it: a plain socket client and a modem
simulator of its own, sharing no code with the suite.

  plain_roundtrip.py sim
      Serves a pseudo-terminal and prints its path. Every GETVAL is answered as a modem that
      acknowledges first does: an ACK, then the VALUE (the value "FW 4.2"), each written on its own.
  plain_roundtrip.py client HOST PORT raw|text PORTNAME COUNT
      Connects and makes COUNT exchanges, each sent whole and read into a buffer until the whole
      answer is there: raw, a GETVAL of 1.650 and its VALUE packet (ACKs before it are read too);
      text, the command port's "open PORTNAME" first, then "wyx get 1.650" up to the next prompt.
      Prints each round trip in microseconds, one per line.
"""

import os
import select
import socket
import struct
import sys
import time
import tty

GETVAL, VALUE, ACK = 0x3A, 0x4D, 0x22
FIRMWARE = 0x1000 | 650


def crc(data):
    value = 0xFFFF
    for byte in data:
        value ^= byte
        for _ in range(8):
            value = (value >> 1) ^ 0x8408 if value & 1 else value >> 1
    return value


def packet(req_id, d_addr, s_addr, command, payload):
    body = bytes([0]) + struct.pack(">HHH", req_id, d_addr, s_addr) + bytes([250, command]) + payload
    return bytes([2]) + struct.pack(">H", len(body)) + body + struct.pack(">H", crc(body))


def whole_packet(buffer):
    """The length of the first packet when it is all in buffer, else 0."""
    if len(buffer) < 3:
        return 0
    size = struct.unpack(">H", buffer[1:3])[0] + 5
    return size if len(buffer) >= size else 0


def sim():
    master, slave = os.openpty()
    tty.setraw(master)
    print(os.ttyname(slave), flush=True)
    value = b"FW 4.2"
    pending = b""
    while True:
        select.select([master], [], [])
        try:
            pending += os.read(master, 4096)
        except OSError:
            continue
        while pending:
            if pending[0] != 2:
                pending = pending[1:]
                continue
            size = whole_packet(pending)
            if not size:
                break
            request, pending = pending[:size], pending[size:]
            req_id, d_addr, s_addr = struct.unpack(">HHH", request[4:10])
            if request[11] != GETVAL:
                continue
            wyx_id = request[12:14]
            os.write(master, packet(req_id + 1, s_addr, d_addr, ACK, bytes([0, 1])))
            os.write(master, packet(req_id + 1, s_addr, d_addr, VALUE, bytes([len(value) + 2]) + wyx_id + value))


def client(host, port, mode, port_name, count):
    connection = socket.create_connection((host, int(port)))
    received = b""

    def read_until(done):
        nonlocal received
        while not done(received):
            data = connection.recv(4096)
            if not data:
                sys.exit("the server closed the connection")
            received += data

    if mode == "text":
        read_until(lambda b: b.endswith(b"> "))
        received = b""
        connection.sendall(b"open " + port_name.encode() + b"\r\n")
        read_until(lambda b: b.endswith(b"\r\n> "))
        if not received.startswith(b"opened"):
            sys.exit("open failed: " + received.decode(errors="replace"))
    requests = [packet((2 * n) & 0xFFFE, 0, 0, GETVAL, struct.pack(">H", FIRMWARE)) for n in range(count)]
    for n in range(count):
        received = b""
        start = time.perf_counter()
        if mode == "text":
            connection.sendall(b"wyx get 1.650\r\n")
            read_until(lambda b: b.endswith(b"\r\n> "))
            if b"value FW 4.2" not in received:
                sys.exit("unexpected answer: " + received.decode(errors="replace"))
        else:
            req_id = (2 * n) & 0xFFFE
            connection.sendall(requests[n])
            while True:
                read_until(whole_packet)
                size = whole_packet(received)
                answer, received = received[:size], received[size:]
                if answer[11] != ACK:
                    break
            if answer[11] != VALUE or struct.unpack(">H", answer[4:6])[0] != req_id + 1:
                sys.exit("unexpected answer")
        print(round((time.perf_counter() - start) * 1e6, 1))
    connection.close()


if __name__ == "__main__":
    if len(sys.argv) == 2 and sys.argv[1] == "sim":
        sim()
    elif len(sys.argv) == 7 and sys.argv[1] == "client" and sys.argv[4] in ("raw", "text"):
        client(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5], int(sys.argv[6]))
    else:
        sys.exit(__doc__)
