#!/usr/bin/env python3
"""Fill translations into the ten catalogues.

Usage: tools/apply-translations.py TABLE.json
TABLE maps context -> source text -> language code -> translation. Run the
`lupdate` build target first so that every source text has its entry; this
script then sets the translation and clears the "unfinished" mark.
"""
import json
import sys
import xml.etree.ElementTree as ET
from pathlib import Path

CATALOGUES = Path(__file__).resolve().parent.parent / "resources" / "translations"


def main() -> int:
    table = json.loads(Path(sys.argv[1]).read_text(encoding="utf-8"))
    missing = 0
    for ts in sorted(CATALOGUES.glob("Sonorift_*.ts")):
        code = ts.stem.removeprefix("Sonorift_")
        tree = ET.parse(ts)
        for context in tree.getroot().iter("context"):
            name = context.findtext("name")
            for message in context.iter("message"):
                source = message.findtext("source")
                entry = table.get(name, {}).get(source)
                if entry is None:
                    continue
                if code not in entry:
                    print(f"{ts.name}: no {code} text for {name}: {source!r}", file=sys.stderr)
                    missing += 1
                    continue
                translation = message.find("translation")
                translation.text = entry[code]
                translation.attrib.pop("type", None)
        ET.indent(tree, space="    ")
        body = ET.tostring(tree.getroot(), encoding="unicode")
        ts.write_text('<?xml version="1.0" encoding="utf-8"?>\n<!DOCTYPE TS>\n' + body + "\n",
                      encoding="utf-8")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
