#!/usr/bin/env python3
"""Write resources/config/links.json, the web-link catalogue compiled into the program.

Usage: tools/make-links.py [OUTPUT]
Every page lives on HOST; change it here and rerun the script.
"""
import json
import sys
from pathlib import Path

HOST = "https://sonorift.quillon.app"

LANGUAGES = ["en", "fr", "de", "ja", "es", "ko", "zh_TW", "nl", "pt", "it"]

# category -> key -> page path below the language folder
PAGES = {
    "support": {"help": "help", "contact": "contact", "tutorial": "tutorial", "faq": "faq"},
    "menu": {"about": "about", "support": "support", "updates": "updates"},
    "website": {"home": "", "product": "product"},
}

OUTPUT = Path(__file__).resolve().parent.parent / "resources" / "config" / "links.json"


def url_language(code: str) -> str:
    return code.lower().replace("_", "-")


def catalogue() -> dict:
    root = {
        "metadata": {
            "version": "1.0.0",
            "last_updated": "2025-01-08",
            "product": "Sonorift",
            "supported_languages": LANGUAGES,
            "fallback_language": "en",
        }
    }
    for category, keys in PAGES.items():
        root[category] = {
            key: {code: f"{HOST}/{url_language(code)}/{page}" for code in LANGUAGES}
            for key, page in keys.items()
        }
    return root


def main() -> int:
    output = Path(sys.argv[1]) if len(sys.argv) > 1 else OUTPUT
    output.parent.mkdir(parents=True, exist_ok=True)
    text = json.dumps(catalogue(), indent=4, ensure_ascii=False) + "\n"
    output.write_text(text, encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())
