"""The banners of the compiler's internal checks and internal errors: a
compile that prints one fails a fuzzer's run even when its program comes
out right."""
import re

BANNER = re.compile(r"COMPILER INTERNAL ERROR|Internal Compiler Error")


def internal_check(text):
    """The first banner line and the two lines after it, or None."""
    m = BANNER.search(text or "")
    if not m:
        return None
    start = text.rfind("\n", 0, m.start()) + 1
    return " / ".join(text[start:].splitlines()[:3])
