#!/usr/bin/env python3
"""A small writer of Jet 4.0 database files, for tests only.

Written from the page layouts that mdbtools documents for the format (HACKING): the database
definition page with its RC4-masked header and database password, table definition pages, data
pages, usage maps and long-value (LVAL) pages. It writes just what the lending desk's files hold:
long integers (auto-numbered or not), short integers, texts of up to 255 characters, memos
(inline, on one LVAL page, or chained over several), date-times, the catalogue MSysObjects that
readers start from, many pages of rows and the database password. No indexes, no free-space
bookkeeping: the file is read, never written to, by the code under test.

Usage as a program:
    jet4writer.py lending OUT.mdb [--items N] [--people N] [--lendings N] [--password PW]
                  [--expected OUT.json] [--seed S] [--without TABLE] [--no-verify]
writes the lending desk's four tables and, unless --no-verify, reads the file back with
mdbtools' mdb-schema and mdb-export and fails unless both show exactly what was written.
"""

import argparse
import datetime
import json
import random
import struct
import subprocess
import sys

PAGE = 4096

# Column types as the format numbers them.
BOOL, BYTE, INT, LONG, MONEY, FLOAT, DOUBLE, DATETIME, BINARY, TEXT, OLE, MEMO = (
    0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C)
FIXED_SIZE = {BYTE: 1, INT: 2, LONG: 4, MONEY: 8, FLOAT: 4, DOUBLE: 8, DATETIME: 8}

EPOCH = datetime.datetime(1899, 12, 30)


def rc4(key, data):
    s = list(range(256))
    j = 0
    for i in range(256):
        j = (j + s[i] + key[i % len(key)]) % 256
        s[i], s[j] = s[j], s[i]
    out = bytearray()
    i = j = 0
    for b in data:
        i = (i + 1) % 256
        j = (j + s[i]) % 256
        s[i], s[j] = s[j], s[i]
        out.append(b ^ s[(s[i] + s[j]) % 256])
    return bytes(out)


def day_number(value):
    """A datetime as the format stores it: days since 1899-12-30, the time as the fraction."""
    delta = value - EPOCH
    return delta.days + delta.seconds / 86400.0


def encode_text(text):
    """Jet 4 text: UCS-2, or the compressed form (FF FE, one byte a character) when every
    character fits in one byte."""
    if text and all(0 < ord(c) < 256 for c in text):
        return b"\xff\xfe" + text.encode("latin-1")
    return text.encode("utf-16-le")


class Column:
    def __init__(self, name, kind, size=0, auto=False):
        self.name = name
        self.kind = kind
        self.chars = size  # characters, for text
        self.auto = auto

    @property
    def fixed(self):
        return self.kind in FIXED_SIZE

    @property
    def length(self):
        if self.kind == TEXT:
            return self.chars * 2
        return FIXED_SIZE.get(self.kind, 0)


class Table:
    def __init__(self, name, columns, system=False):
        self.name = name
        self.columns = columns
        self.rows = []
        self.system = system


class Writer:
    def __init__(self):
        self.pages = [bytearray(PAGE), bytearray(PAGE)]  # definition page and page 1

    def new_page(self):
        self.pages.append(bytearray(PAGE))
        return len(self.pages) - 1

    # --- rows on data pages -------------------------------------------------------------
    @staticmethod
    def data_page(owner):
        page = bytearray(PAGE)
        page[0] = 0x01
        page[1] = 0x01
        page[4:8] = owner
        return page

    @staticmethod
    def rows_on(page):
        return struct.unpack_from("<H", page, 12)[0]

    @staticmethod
    def room(page):
        count = Writer.rows_on(page)
        end = PAGE if count == 0 else struct.unpack_from("<H", page, 12 + 2 * count)[0] & 0x1FFF
        return end - (14 + 2 * (count + 1))

    @staticmethod
    def put_row(page, row):
        count = Writer.rows_on(page)
        end = PAGE if count == 0 else struct.unpack_from("<H", page, 12 + 2 * count)[0] & 0x1FFF
        start = end - len(row)
        page[start:end] = row
        struct.pack_into("<H", page, 14 + 2 * count, start)
        struct.pack_into("<H", page, 12, count + 1)
        struct.pack_into("<H", page, 2, Writer.room(page) + 2 if Writer.room(page) > 0 else 0)
        return count

    # --- long values ------------------------------------------------------------------------
    def long_value(self, data):
        """The 12-byte memo field for data: inline when short, else on LVAL pages."""
        if len(data) <= 400:
            return struct.pack("<I", len(data) | 0x80000000) + b"\0" * 8 + data
        if len(data) <= PAGE - 14 - 2 - 16:
            number = self.new_page()
            page = self.data_page(b"LVAL")
            row = self.put_row(page, data)
            self.pages[number] = page
            return struct.pack("<III", len(data) | 0x40000000, (number << 8) | row, 0)
        # Chained: each LVAL row starts with the pointer to the next part.
        chunk = PAGE - 14 - 2 - 4 - 64
        parts = [data[i:i + chunk] for i in range(0, len(data), chunk)]
        numbers = [self.new_page() for _ in parts]
        pointers = []
        for number in numbers:
            pointers.append(number << 8)
        for index, (number, part) in enumerate(zip(numbers, parts)):
            following = pointers[index + 1] if index + 1 < len(parts) else 0
            page = self.data_page(b"LVAL")
            self.put_row(page, struct.pack("<I", following) + part)
            self.pages[number] = page
        return struct.pack("<III", len(data), pointers[0], 0)

    # --- one row ---------------------------------------------------------------------------
    def pack_row(self, table, values):
        columns = table.columns
        fixed = bytearray()
        variable = []
        null_bits = 0
        for number, (column, value) in enumerate(zip(columns, values)):
            if value is not None:
                null_bits |= 1 << number
            if column.fixed:
                if value is None:
                    fixed += b"\0" * column.length
                elif column.kind == LONG:
                    fixed += struct.pack("<i", value)
                elif column.kind == INT:
                    fixed += struct.pack("<h", value)
                elif column.kind == BYTE:
                    fixed += struct.pack("<B", value)
                elif column.kind == DATETIME:
                    fixed += struct.pack("<d", value)
                elif column.kind == DOUBLE:
                    fixed += struct.pack("<d", value)
                else:
                    raise ValueError(column.kind)
            else:
                if value is None:
                    variable.append(b"")
                elif column.kind == TEXT:
                    variable.append(encode_text(value))
                elif column.kind == MEMO:
                    variable.append(self.long_value(encode_text(value)))
                elif column.kind == OLE:
                    variable.append(self.long_value(value))
                else:
                    raise ValueError(column.kind)
        row = bytearray(struct.pack("<H", len(columns)))
        row += fixed
        offsets = []
        for data in variable:
            offsets.append(len(row))
            row += data
        offsets.append(len(row))  # end of data
        for offset in reversed(offsets):
            row += struct.pack("<H", offset)
        row += struct.pack("<H", len(variable))
        row += null_bits.to_bytes((len(columns) + 7) // 8, "little")
        return bytes(row)

    # --- tables ------------------------------------------------------------------------------
    def write_table(self, table, tdef_page, map_rows):
        """Data pages for the rows, then the definition page. map_rows collects the usage map."""
        data_pages = []
        page = None
        for values in table.rows:
            row = self.pack_row(table, values)
            if len(row) > PAGE - 16:
                raise ValueError("row too long")
            if page is None or self.room(page) < len(row):
                number = self.new_page()
                page = self.data_page(struct.pack("<I", tdef_page))
                self.pages[number] = page
                data_pages.append(number)
            self.put_row(page, row)
        first = data_pages[0] if data_pages else tdef_page
        last = data_pages[-1] if data_pages else tdef_page
        bitmap = bytearray((last - first) // 8 + 1)
        for number in data_pages:
            bitmap[(number - first) // 8] |= 1 << ((number - first) % 8)
        used = map_rows(b"\x00" + struct.pack("<I", first) + bytes(bitmap))
        free = map_rows(b"\x00" + struct.pack("<I", first) + bytes(64))

        variable_count = sum(1 for c in table.columns if not c.fixed)
        body = bytearray(63)
        body[0] = 0x02
        body[1] = 0x01
        struct.pack_into("<I", body, 16, len(table.rows))
        autos = [v[i] for v in table.rows for i, c in enumerate(table.columns) if c.auto]
        struct.pack_into("<I", body, 20, (max(autos) + 1) if autos else 1)
        body[24] = 0x01
        body[40] = 0x53 if table.system else 0x4E
        struct.pack_into("<HHH", body, 41, len(table.columns), variable_count, len(table.columns))
        struct.pack_into("<II", body, 47, 0, 0)
        struct.pack_into("<II", body, 55, used, free)
        fixed_offset = 0
        variable_number = 0
        for number, column in enumerate(table.columns):
            entry = bytearray(25)
            entry[0] = column.kind
            struct.pack_into("<H", entry, 5, number)
            struct.pack_into("<H", entry, 7, 0 if column.fixed else variable_number)
            struct.pack_into("<H", entry, 9, number)
            if column.kind in (TEXT, MEMO):
                struct.pack_into("<H", entry, 11, 0x0409)
                entry[16] = 0x01  # compressed unicode allowed
            flags = 0x02
            if column.fixed:
                flags |= 0x01
            if column.auto:
                flags |= 0x04
            entry[15] = flags
            struct.pack_into("<H", entry, 21, fixed_offset if column.fixed else 0)
            struct.pack_into("<H", entry, 23, column.length)
            if column.fixed:
                fixed_offset += column.length
            else:
                variable_number += 1
            body += entry
        for column in table.columns:
            name = column.name.encode("utf-16-le")
            body += struct.pack("<H", len(name)) + name
        if len(body) > PAGE:
            raise ValueError("table definition longer than a page")
        struct.pack_into("<I", body, 8, len(body))
        struct.pack_into("<H", body, 2, PAGE - len(body) - 8)
        self.pages[tdef_page][:len(body)] = body


def write_database(path, tables, password="", created=None):
    """Writes the tables (a list of Table) into a new Jet 4 file at path."""
    writer = Writer()
    catalogue = Table("MSysObjects", [
        Column("Id", LONG), Column("ParentId", LONG), Column("Name", TEXT, 255),
        Column("Type", INT), Column("Flags", LONG), Column("LvProp", OLE)], system=True)
    catalogue_page = 2
    writer.new_page()  # page 2, the catalogue's definition
    tdef_pages = [writer.new_page() for _ in tables]
    map_page_numbers = []

    def map_rows(row):
        if not map_page_numbers or Writer.room(writer.pages[map_page_numbers[-1]]) < len(row):
            number = writer.new_page()
            writer.pages[number] = Writer.data_page(b"\0\0\0\0")
            map_page_numbers.append(number)
        number = map_page_numbers[-1]
        return (number << 8) | Writer.put_row(writer.pages[number], row)

    catalogue.rows.append([catalogue_page, 0, "MSysObjects", 1, -2147483646, None])
    for table, page in zip(tables, tdef_pages):
        catalogue.rows.append([page, 0, table.name, 1, 0, None])
    for table, page in zip(tables, tdef_pages):
        writer.write_table(table, page, map_rows)
    writer.write_table(catalogue, catalogue_page, map_rows)

    header = writer.pages[0]
    header[0:4] = b"\x00\x01\x00\x00"
    header[4:20] = b"Standard Jet DB\x00"
    struct.pack_into("<I", header, 0x14, 1)  # Jet 4
    masked = bytearray(128)
    struct.pack_into("<H", masked, 0x3C - 0x18, 1252)
    struct.pack_into("<I", masked, 0x3E - 0x18, 0)  # no page encryption
    struct.pack_into("<H", masked, 0x6E - 0x18, 0x0409)
    created = created if created is not None else 45000.5
    struct.pack_into("<d", masked, 0x72 - 0x18, created)
    secret = password.encode("utf-16-le").ljust(40, b"\0")[:40]
    mask = struct.pack("<i", int(created))
    secret = bytes(b ^ mask[i % 4] for i, b in enumerate(secret))
    masked[0x42 - 0x18:0x42 - 0x18 + 40] = secret
    header[0x18:0x18 + 128] = rc4(bytes([0xC7, 0xDA, 0x39, 0x6B]), bytes(masked))

    with open(path, "wb") as out:
        for page in writer.pages:
            out.write(page)


# --- the lending desk's file ----------------------------------------------------------------

def lending_tables():
    return {
        "base_book": Table("base_book", [
            Column("oid", LONG, auto=True), Column("ono", TEXT, 255), Column("onm", TEXT, 255),
            Column("py", TEXT, 255), Column("days", LONG), Column("remark", MEMO),
            Column("usr", TEXT, 255), Column("fromdt", DATETIME), Column("status", LONG)]),
        "base_usr": Table("base_usr", [
            Column("oid", LONG, auto=True), Column("usr", TEXT, 255), Column("py", TEXT, 255)]),
        "bill_lend": Table("bill_lend", [
            Column("oid", LONG, auto=True), Column("bookid", LONG), Column("usr", TEXT, 255),
            Column("fromdt", DATETIME), Column("todt", DATETIME), Column("backdt", DATETIME),
            Column("rem1", TEXT, 255), Column("rem2", TEXT, 255), Column("odt1", DATETIME),
            Column("odt2", DATETIME)]),
        "param": Table("param", [
            Column("oid", LONG, auto=True), Column("company", TEXT, 50), Column("book", TEXT, 50),
            Column("qq", TEXT, 50)]),
    }


NAMES = ["张伟", "王芳", "李娜", "刘洋", "陈静", "O'Brien", "杨\"小\"明", "赵敏", "Anna Smith",
         "黄磊", "周杰", "吴霞"]
TITLES = ["三国演义", "红楼梦", "电钻 Bosch GSB", "Le Petit Prince", "水浒传 (第2版)",
          "It's \"quoted\"", "西游记", "梯子 3m", "C++ Primer", "百年孤独", "50% 折扣手册", "a,b;c"]


def add_bad_rows(tables):
    """Rows a take-over cannot keep: a key 0 (the program's "new record"), a negative key and a
    key that appears twice (the writer makes no primary-key index that would stop it)."""
    tables["base_usr"].rows.append([0, "零号", "ling"])
    tables["base_usr"].rows.append([3, "重复的人", "chongfu"])
    lent = day_number(datetime.datetime(2024, 5, 6))
    tables["bill_lend"].rows.append([-5, 1, "张伟", lent, None, lent, "", "", lent, lent])
    tables["bill_lend"].bad = [-5]
    tables["base_usr"].bad = [0, 3]


def lending_data(items, people, lendings, seed):
    """Rows of the four tables: Chinese texts, quotes, empty and null texts, long remarks, dates
    with and without time, open and returned lendings and a few items out of step."""
    rnd = random.Random(seed)
    tables = lending_tables()
    base = datetime.datetime(2024, 1, 1)

    person_names = []
    for oid in range(1, people + 1):
        name = NAMES[oid % len(NAMES)] + ("" if oid <= len(NAMES) else str(oid))
        person_names.append(name)
        py = None if oid % 17 == 0 else ("" if oid % 13 == 0 else "py%d" % oid)
        tables["base_usr"].rows.append([oid, name, py])

    book_rows = []
    for oid in range(1, items + 1):
        ono = "" if oid % 29 == 0 else "B%05d" % oid
        onm = TITLES[oid % len(TITLES)] + " #%d" % oid
        py = None if oid % 11 == 0 else "shu%d" % oid
        days = None if oid % 19 == 0 else (0 if oid % 23 == 0 else 14 + oid % 30)
        if oid % 97 == 1:
            remark = ("很长的备注，第%d册。" % oid) * 300  # over several LVAL pages
        elif oid % 31 == 2:
            remark = "备注 \"引号\" 和 'apostrophe'，" * 40  # one LVAL page
        elif oid % 7 == 0:
            remark = None
        elif oid % 5 == 0:
            remark = ""
        else:
            remark = "第%d册，放在%d号架" % (oid, oid % 40)
        status = 2 if oid % 41 == 0 else 1
        book_rows.append([oid, ono, onm, py, days, remark, None, None, status])

    # Lendings: each item's lendings in time order; the last may be open.
    lend_rows = []
    counts = [0] * items
    for _ in range(lendings):
        counts[rnd.randrange(items)] += 1
    oid = 0
    for index, count in enumerate(counts):
        book = book_rows[index]
        day = base + datetime.timedelta(days=rnd.randrange(0, 30))
        for n in range(count):
            oid += 1
            who = person_names[rnd.randrange(people)]
            lent = day
            due = None if book[4] in (None, 0) else lent + datetime.timedelta(days=book[4])
            opened = lent + datetime.timedelta(hours=9, minutes=rnd.randrange(600),
                                               seconds=rnd.randrange(60))
            open_lending = n == count - 1 and rnd.random() < 0.3
            rem1 = "" if oid % 3 else "借给%s，\"急用\"" % who
            if open_lending:
                back = rem2 = closed = None
            else:
                back = lent + datetime.timedelta(days=rnd.randrange(1, 40))
                rem2 = None if oid % 9 == 0 else ("" if oid % 2 else "已还，完好")
                closed = back + datetime.timedelta(hours=10, minutes=rnd.randrange(480),
                                                   seconds=rnd.randrange(60))
            lend_rows.append([oid, book[0], who, day_number(lent),
                              None if due is None else day_number(due),
                              None if back is None else day_number(back), rem1, rem2,
                              day_number(opened), None if closed is None else day_number(closed)])
            if open_lending:
                book[6] = who
                book[7] = day_number(lent)
            elif n == count - 1:
                book[6] = ""  # returned: empty text, no date
            day = (back or day) + datetime.timedelta(days=rnd.randrange(0, 10))

    # Out of step, as two separate saves can leave them: an item lent with no open lending,
    # and an open lending whose item shows no borrower.
    lent_without = next(b for b in book_rows if b[6] in (None, "") and b[0] % 41 != 0)
    lent_without[6] = person_names[0]
    lent_without[7] = day_number(base + datetime.timedelta(days=3))
    open_rows = {r[1] for r in lend_rows if r[5] is None}
    shown_free = next(b for b in book_rows if b[0] in open_rows and b is not lent_without)
    shown_free[6] = ""
    shown_free[7] = None

    tables["base_book"].out_of_step = [lent_without[0], shown_free[0]]
    tables["base_book"].rows = book_rows
    tables["bill_lend"].rows = lend_rows
    tables["param"].rows = [[1, "青石社区图书室", "图书", "12345678"]]
    return tables


# --- reading back with mdbtools ------------------------------------------------------------

def type_name(column):
    return {LONG: "Long Integer", INT: "Integer", BYTE: "Byte", DATETIME: "DateTime",
            MEMO: "Memo/Hyperlink (255)", OLE: "OLE (255)", DOUBLE: "Double"}.get(
        column.kind, "Text (%d)" % column.chars)


def expected_schema(tables):
    parts = []
    for table in tables:
        lines = ["\t[%s]\t\t\t%s" % (c.name, type_name(c)) for c in table.columns]
        parts.append("CREATE TABLE [%s]\n (\n%s\n);\n" % (table.name, ", \n".join(lines)))
    return parts


def export_value(column, value):
    if value is None:
        return ""
    if column.kind in (TEXT, MEMO):
        return '"' + value.replace('"', '""') + '"' if value != "" else ""
    if column.kind == DATETIME:
        whole = EPOCH + datetime.timedelta(days=value)
        whole = (whole + datetime.timedelta(microseconds=500000)).replace(microsecond=0)
        return '"' + whole.strftime("%Y-%m-%d %H:%M:%S") + '"'
    return str(value)


def expected_export(table):
    lines = [",".join(c.name for c in table.columns)]
    for row in table.rows:
        lines.append(",".join(export_value(c, v) for c, v in zip(table.columns, row)))
    return "\n".join(lines) + "\n"


def verify(path, tables):
    """mdb-schema and mdb-export must read back exactly what was written."""
    schema = subprocess.run(["mdb-schema", path, "access"], capture_output=True, text=True,
                            check=True).stdout
    for part in expected_schema(tables):
        if part not in schema:
            raise SystemExit("mdb-schema does not show what was written:\n%s\n-- got --\n%s"
                             % (part, schema))
    listed = subprocess.run(["mdb-tables", "-1", path], capture_output=True, text=True,
                            check=True).stdout.split()
    if sorted(listed) != sorted(t.name for t in tables):
        raise SystemExit("mdb-tables lists %s" % listed)
    for table in tables:
        got = subprocess.run(["mdb-export", "-T", "%Y-%m-%d %H:%M:%S", path, table.name],
                             capture_output=True, text=True, check=True).stdout
        want = expected_export(table)
        if got != want:
            got_lines, want_lines = got.split("\n"), want.split("\n")
            for n, (g, w) in enumerate(zip(got_lines, want_lines)):
                if g != w:
                    raise SystemExit("mdb-export %s differs at line %d:\n want %r\n got  %r"
                                     % (table.name, n + 1, w[:300], g[:300]))
            raise SystemExit("mdb-export %s: %d lines, %d expected"
                             % (table.name, len(got_lines), len(want_lines)))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("what", choices=["lending"])
    parser.add_argument("out")
    parser.add_argument("--items", type=int, default=3000)
    parser.add_argument("--people", type=int, default=300)
    parser.add_argument("--lendings", type=int, default=9000)
    parser.add_argument("--seed", type=int, default=7)
    parser.add_argument("--password", default="Zx#5678")
    parser.add_argument("--expected")
    parser.add_argument("--without", action="append", default=[])
    parser.add_argument("--no-verify", action="store_true")
    parser.add_argument("--bad-rows", action="store_true")
    args = parser.parse_args()

    tables = lending_data(args.items, args.people, args.lendings, args.seed)
    if args.bad_rows:
        add_bad_rows(tables)
    chosen = [t for name, t in tables.items() if name not in args.without]
    write_database(args.out, chosen, args.password)
    if not args.no_verify:
        verify(args.out, chosen)
    if args.expected:
        with open(args.expected, "w", encoding="utf-8") as out:
            json.dump({t.name: {"columns": [c.name for c in t.columns], "rows": t.rows,
                                "outOfStep": getattr(t, "out_of_step", []),
                                "notTaken": getattr(t, "bad", [])}
                       for t in chosen}, out, ensure_ascii=False)


if __name__ == "__main__":
    sys.exit(main())
