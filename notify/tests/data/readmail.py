"""Reads the messages the test SMTP server stored and prints them as JSON,
parsed by Python's own e-mail package (an independent reader of our MIME)."""
import email
import email.policy
import glob
import hashlib
import json
import os
import sys

out = []
for path in sorted(glob.glob(os.path.join(sys.argv[1], "*.eml"))):
    with open(path, "rb") as f:
        first = f.readline().decode().strip()
        msg = email.message_from_binary_file(f, policy=email.policy.default)
    rcpt = first.split(": ", 1)[1].split(",") if first.startswith("X-Test-Rcpt:") else []
    body = msg.get_body(preferencelist=("plain", "html"))
    attachments = []
    for part in msg.iter_attachments():
        data = part.get_payload(decode=True) or b""
        attachments.append({"name": part.get_filename() or "", "type": part.get_content_type(),
                            "size": len(data), "sha256": hashlib.sha256(data).hexdigest()})
    out.append({"file": os.path.basename(path), "rcpt": rcpt, "from": str(msg["From"] or ""),
                "to": str(msg["To"] or ""), "cc": str(msg["Cc"] or ""), "bcc": str(msg["Bcc"] or ""),
                "subject": str(msg["Subject"] or ""), "messageId": str(msg["Message-ID"] or ""),
                "bodyType": body.get_content_type() if body else "",
                "charset": body.get_content_charset() if body else "",
                "body": body.get_content() if body else "", "attachments": attachments})
print(json.dumps(out))
