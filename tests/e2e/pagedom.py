"""The DOM of a web page inside the real NYX5, read and driven over Chromium's DevTools protocol: start
the client with QTWEBENGINE_REMOTE_DEBUGGING=127.0.0.1:<port> (see debugging_env) and evaluate script
in the page whose address matches. Uses Debian's python3-websocket."""

import itertools
import json
import sys
import time
import urllib.request

try:
    import websocket
except ImportError:
    # Debian's package, when the tests run on an interpreter of their own.
    sys.path.append("/usr/lib/python3/dist-packages")
    import websocket

from nyxprocess import free_port


def debugging_env(port):
    return {"QTWEBENGINE_REMOTE_DEBUGGING": "127.0.0.1:%d" % port}


class PageDom:
    """One page's DevTools connection; evaluate() returns the script's value."""

    def __init__(self, port, url_fragment, timeout=30.0):
        deadline = time.monotonic() + timeout
        target = None
        while target is None:
            try:
                with urllib.request.urlopen("http://127.0.0.1:%d/json" % port, timeout=2) as answer:
                    targets = json.load(answer)
                target = next((t for t in targets if url_fragment in t.get("url", "")
                               and t.get("webSocketDebuggerUrl")), None)
            except OSError:
                target = None
            if target is None:
                if time.monotonic() > deadline:
                    raise AssertionError("no page %r on the debugging port %d" % (url_fragment, port))
                time.sleep(0.3)
        self.socket = websocket.create_connection(target["webSocketDebuggerUrl"], timeout=10,
                                                  suppress_origin=True)
        self.ids = itertools.count(1)

    def close(self):
        self.socket.close()

    def evaluate(self, expression):
        message_id = next(self.ids)
        self.socket.send(json.dumps({"id": message_id, "method": "Runtime.evaluate",
                                     "params": {"expression": expression, "returnByValue": True}}))
        while True:
            answer = json.loads(self.socket.recv())
            if answer.get("id") == message_id:
                result = answer.get("result", {})
                if "exceptionDetails" in result:
                    raise AssertionError("script failed: %s" % result["exceptionDetails"])
                return result.get("result", {}).get("value")

    def wait_for(self, expression, timeout=15.0):
        """The expression's value once it is truthy. While the page is still loading its elements may be
        missing, so a script that throws is tried again until the deadline."""
        deadline = time.monotonic() + timeout
        while True:
            try:
                value = self.evaluate(expression)
            except AssertionError as error:
                value = error
            if value and not isinstance(value, AssertionError):
                return value
            if time.monotonic() > deadline:
                if isinstance(value, AssertionError):
                    raise value
                raise AssertionError("%s stayed %r" % (expression, value))
            time.sleep(0.2)

    def text(self, selector):
        return self.evaluate("(document.querySelector(%s) || {}).textContent || ''" % json.dumps(selector))

    def click(self, selector):
        self.evaluate("document.querySelector(%s).click(); 1" % json.dumps(selector))


__all__ = ["PageDom", "debugging_env", "free_port"]
