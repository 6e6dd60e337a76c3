"""A local SMTP peer for the mail tests, with Python's own ssl, asyncio and email packages.

usage: smtps_peer.py MODE HOST CERT KEY
MODE: accept (TLS from the first byte, any login accepted), refuse-login (TLS, every login
refused), silent (takes the connection and never says anything), plain (SMTP without TLS).
Prints "PORT n" once listening, then one JSON object a line for each event: "auth" with the
user and password received, "message" with the envelope and the message as the email package
decodes it, "command" for any other command line.
"""
import asyncio
import base64
import email
import email.policy
import json
import ssl
import sys

MODE, HOST, CERT, KEY = sys.argv[1:5]


def report(**event):
    print(json.dumps(event, ensure_ascii=False), flush=True)


def decoded(data):
    message = email.message_from_bytes(data, policy=email.policy.default)
    return {
        "from": str(message["From"]),
        "to": str(message["To"]),
        "cc": str(message["Cc"]),
        "subject": str(message["Subject"]),
        "raw_subject": data.split(b"\r\nSubject: ", 1)[1].split(b"\r\n", 1)[0].decode("ascii"),
        "content_type": message.get_content_type(),
        "charset": message.get_content_charset(),
        "body": message.get_content(),
    }


async def session(reader, writer):
    async def line():
        data = await reader.readline()
        if not data:
            raise ConnectionError("closed")
        return data.decode("utf-8", "replace").rstrip("\r\n")

    def say(text):
        writer.write(text.encode() + b"\r\n")

    async def login(mechanism, initial):
        if mechanism == "PLAIN":
            if not initial:
                say("334 ")
                initial = await line()
            _, user, password = base64.b64decode(initial).decode().split("\0")
        else:
            say("334 VXNlcm5hbWU6")
            user = base64.b64decode(await line()).decode()
            say("334 UGFzc3dvcmQ6")
            password = base64.b64decode(await line()).decode()
        report(event="auth", user=user, password=password)
        say("535 5.7.8 Authentication failed" if MODE == "refuse-login" else "235 2.7.0 Accepted")

    if MODE == "silent":
        await reader.read()
        return
    user, sender, recipients = None, None, []
    try:
        say("220 peer ESMTP")
        while True:
            command = await line()
            verb = command.split(" ", 1)[0].upper()
            if verb == "EHLO":
                say("250-peer\r\n250-AUTH PLAIN LOGIN\r\n250 8BITMIME")
            elif verb == "AUTH":
                words = command.split(" ")
                await login(words[1].upper(), words[2] if len(words) > 2 else None)
            elif verb == "MAIL":
                sender, recipients = command.split(":", 1)[1].strip(), []
                say("250 OK")
            elif verb == "RCPT":
                recipients.append(command.split(":", 1)[1].strip())
                say("250 OK")
            elif verb == "DATA":
                say("354 Go ahead")
                data = await reader.readuntil(b"\r\n.\r\n")
                data = data[: -len(b".\r\n")].replace(b"\r\n..", b"\r\n.")
                report(event="message", sender=sender, recipients=recipients, **decoded(data))
                say("250 OK")
            elif verb == "QUIT":
                say("221 Bye")
                await writer.drain()
                break
            else:
                report(event="command", line=command)
                say("502 Not implemented")
            await writer.drain()
    except (ConnectionError, asyncio.IncompleteReadError, ssl.SSLError):
        pass
    finally:
        writer.close()


async def main():
    context = None
    if MODE in ("accept", "refuse-login"):
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(CERT, KEY)
    server = await asyncio.start_server(session, HOST, 0, ssl=context)
    print("PORT", server.sockets[0].getsockname()[1], flush=True)
    async with server:
        await server.serve_forever()


asyncio.run(main())
