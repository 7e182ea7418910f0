#!/usr/bin/env python3
"""A stand-in for speech-dispatcher: answers the SSIP commands a client
sends on a Unix socket and says nothing aloud; it records what it was asked
to say instead, one JSON object a line ({"priority": ..., "text": ...}), and
every command in a log beside it.

Usage: ssip_standin.py SOCKET RECORD COMMAND_LOG
The socket exists once the server listens; it serves until killed.
"""
import json
import os
import socket
import sys
import threading

socket_path, record_path, log_path = sys.argv[1:4]
lock = threading.Lock()
record = open(record_path, "a", encoding="utf-8")
log = open(log_path, "a", encoding="utf-8")
message_id = 0


def note(line):
    with lock:
        log.write(line + "\n")
        log.flush()


def serve(conn):
    global message_id
    priority = "text"
    reader = conn.makefile("rb")

    def reply(*lines):
        # Every line but the last is "NNN-text", the last "NNN text".
        out = "".join(f"{code}{'-' if i + 1 < len(lines) else ' '}{text}\r\n"
                      for i, (code, text) in enumerate(lines))
        conn.sendall(out.encode())

    while True:
        raw = reader.readline()
        if not raw:
            return
        line = raw.decode("utf-8", "replace").rstrip("\r\n")
        note(line)
        words = line.split()
        verb = words[0].upper() if words else ""
        if verb == "SPEAK":
            reply(("230", "OK RECEIVING DATA"))
            text_lines = []
            while True:
                data = reader.readline()
                if not data:
                    return
                data = data.decode("utf-8", "replace").rstrip("\r\n")
                if data == ".":
                    break
                # A leading dot is doubled on the wire.
                text_lines.append(data[1:] if data.startswith("..") else data)
            with lock:
                message_id += 1
                record.write(json.dumps({"priority": priority,
                                         "text": "\n".join(text_lines)}) + "\n")
                record.flush()
                ident = message_id
            reply(("225", str(ident)), ("225", "OK MESSAGE QUEUED"))
        elif verb == "SET" and len(words) >= 4 and words[2].upper() == "PRIORITY":
            priority = words[3].lower()
            reply(("202", "OK PRIORITY SET"))
        elif verb == "SET" and len(words) >= 3 and words[2].upper() == "CLIENT_NAME":
            reply(("208", "OK CLIENT NAME SET"))
        elif verb == "QUIT":
            reply(("231", "HAPPY HACKING"))
            return
        elif verb == "HISTORY" and len(words) >= 3 and words[2].upper() == "CLIENT_ID":
            reply(("245", "1"), ("245", "OK CLIENT ID SENT"))
        else:
            reply(("200", "OK"))


if os.path.exists(socket_path):
    os.unlink(socket_path)
server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
server.bind(socket_path + ".new")
server.listen(8)
os.rename(socket_path + ".new", socket_path)
while True:
    client, _ = server.accept()
    threading.Thread(target=serve, args=(client,), daemon=True).start()
