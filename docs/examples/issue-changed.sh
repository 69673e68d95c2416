#!/bin/sh
# An event script for "issue-changed": copy it to the client file's scripts
# folder as `issue-changed` and make it executable.
#
# It receives the event as one JSON object on standard input and runs in the
# scripts folder. Here it adds a line to ../completed-issues.txt (beside the
# client file) for each change of an issue whose status is Completed.
set -eu
exec python3 -c '
import json, sys

event = json.load(sys.stdin)
issue = event.get("issue") or {}
if issue.get("status", "").upper() == "C":
    with open("../completed-issues.txt", "a", encoding="utf-8") as out:
        out.write("{}\t{}\t{}\t{}\n".format(event["time"], event["number"],
                                          issue.get("subject", ""), issue.get("completebyName", "")))
'
