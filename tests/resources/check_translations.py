#!/usr/bin/env python3
"""Checks our Romanian translation of Qt's own texts (resources/translations/qt_ro.ts).

Usage: check_translations.py SOURCE_FOLDER

Every message is translated: no unfinished, obsolete or empty translation, since Qt shows
its English text for any of them. A translation keeps what Qt fills in or acts on: the same
placeholders (%1), the same line breaks, and one keyboard accelerator ("&") exactly when
the English text has one.
"""
import os
import re
import sys
import unittest
import xml.etree.ElementTree as ElementTree

SOURCE = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else os.getcwd()
TRANSLATION = os.path.join(SOURCE, "resources", "translations", "qt_ro.ts")


def messages():
    """(context, source, translation element) for every message of the file; the source
    carries its disambiguation, when it has one, after a "|"."""
    root = ElementTree.parse(TRANSLATION).getroot()
    for context in root.iter("context"):
        name = context.findtext("name")
        for message in context.iter("message"):
            source = message.findtext("source")
            comment = message.findtext("comment")
            yield name, source + ("|" + comment if comment else ""), message.find("translation")


def accelerators(text):
    return text.replace("&&", "").count("&")


class Translation(unittest.TestCase):
    def test_is_romanian(self):
        self.assertEqual(ElementTree.parse(TRANSLATION).getroot().get("language"), "ro_RO")

    def test_every_message_is_translated(self):
        found = list(messages())
        self.assertTrue(found)
        for context, source, translation in found:
            with self.subTest(context=context, source=source):
                self.assertIsNotNone(translation)
                self.assertIsNone(translation.get("type"), "unfinished, obsolete or vanished")
                self.assertTrue((translation.text or "").strip())

    def test_translations_keep_what_qt_acts_on(self):
        for context, source, translation in messages():
            text = translation.text or ""
            with self.subTest(context=context, source=source, translation=text):
                self.assertEqual(sorted(re.findall(r"%\d", text)), sorted(re.findall(r"%\d", source)))
                self.assertEqual(text.count("\n"), source.count("\n"))
                self.assertEqual(accelerators(text), accelerators(source))

    def test_no_message_is_given_twice(self):
        seen = set()
        for context, source, _ in messages():
            with self.subTest(context=context, source=source):
                self.assertNotIn((context, source), seen)
                seen.add((context, source))


if __name__ == "__main__":
    unittest.main(verbosity=2)
