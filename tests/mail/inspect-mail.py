#!/usr/bin/python3
"""Prints what a received mail holds, one key=value a line, for the mail tests.

tree=      the MIME tree, e.g. multipart/mixed(multipart/alternative(text/plain,text/html),image/png)
subject=, from=, to=, cc=, bcc=, date=, message-id=   decoded headers
header-names=   the header names in order
part.N.type=, .cid=, .disposition=, .filename=, .charset=, .cte=, .sha256=, .size=
part.N.text=    decoded text of text parts, line breaks as \\n
"""
import email
import email.policy
import hashlib
import sys


def tree(part):
    if part.is_multipart():
        return "%s(%s)" % (part.get_content_type(), ",".join(tree(p) for p in part.iter_parts()))
    return part.get_content_type()


def main():
    with open(sys.argv[1], "rb") as f:
        msg = email.message_from_binary_file(f, policy=email.policy.default)
    out = ["tree=" + tree(msg)]
    for name in ("subject", "from", "to", "cc", "bcc", "date", "message-id"):
        if msg[name] is not None:
            out.append("%s=%s" % (name, str(msg[name])))
    out.append("header-names=" + ",".join(k.lower() for k in msg.keys()))
    n = 0
    for part in msg.walk():
        if part.is_multipart():
            continue
        payload = part.get_payload(decode=True) or b""
        p = "part.%d." % n
        out.append(p + "type=" + part.get_content_type())
        cid = part.get("content-id")
        if cid:
            out.append(p + "cid=" + str(cid).strip("<>"))
        if part.get_content_disposition():
            out.append(p + "disposition=" + part.get_content_disposition())
        if part.get_filename():
            out.append(p + "filename=" + part.get_filename())
        if part.get_content_charset():
            out.append(p + "charset=" + part.get_content_charset())
        out.append(p + "cte=" + str(part.get("content-transfer-encoding", "")).lower())
        out.append(p + "sha256=" + hashlib.sha256(payload).hexdigest())
        out.append(p + "size=%d" % len(payload))
        if part.get_content_maintype() == "text":
            text = part.get_content()
            out.append(p + "text=" + text.replace("\r\n", "\n").replace("\n", "\\n"))
        n += 1
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
