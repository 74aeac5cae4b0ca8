"""A day's work on a fresh database, from outside: an item and a person added, the item lent
with a lend date a month back so that it is overdue today, found in the overdue list, taken
back, the settings changed, the program closed; then the rows as stored and the shortcut."""

import datetime
import os

from quillet_e2e import (CHECK, COMBO, SPIN, TEXT, Program, check, check_all_named, check_equal,
                         find, focus, grid_texts, key, log, main, press_button, fill,
                         text_of, type_text, wait_for)

MAIN = "图书Quillet - 公司名称"


def open_from_main(program, caption, title=None):
    press_button(program.window(MAIN), caption)
    window = program.window(title or caption)
    check_all_named(window)
    return window


def close(program, window, title):
    press_button(window, "关闭")
    program.window_gone(title)


def wait_grid(window, what, probe):
    """Waits until the texts of the window's grid satisfy probe (the list refreshes after a
    save once the editor has closed)."""
    return wait_for(what, lambda: probe(grid_texts(window)))


def run(quillet, quillet_db):
    program = Program(quillet, quillet_db)
    try:
        program.start()
        program.window(MAIN)

        # A new item: the editor opens on the name, loan days 1 until changed.
        catalogue = open_from_main(program, "图书")
        press_button(catalogue, "新增")
        editor = program.window("图书 - 新增")
        check_all_named(editor)
        check_equal(text_of(find(editor, "可借天数", SPIN)), "1", "loan days of a new item")
        fill(editor, "图书名称", "三体")
        fill(editor, "图书编号", "B-001")
        fill(editor, "图书拼音", "santi")
        fill(editor, "可借天数", "14", SPIN)
        press_button(editor, "保存")
        program.window_gone("图书 - 新增")
        wait_grid(catalogue, "the new item in the catalogue", lambda texts: "三体" in texts)
        close(program, catalogue, "图书")

        # A new person.
        people = open_from_main(program, "人员")
        press_button(people, "新增")
        editor = program.window("人员 - 新增")
        check_all_named(editor)
        fill(editor, "姓名", "张三")
        fill(editor, "拼音", "zhangsan")
        press_button(editor, "保存")
        program.window_gone("人员 - 新增")
        wait_grid(people, "the new person in the list", lambda texts: "张三" in texts)
        close(program, people, "人员")

        # Lend it out, dated a month back: with 14 loan days it was due two weeks ago.
        today = datetime.date.today()
        lent_on = today - datetime.timedelta(days=30)
        due = lent_on + datetime.timedelta(days=14)
        catalogue = open_from_main(program, "图书")
        press_button(catalogue, "借出")
        lend = program.window("三体 - 借出")
        check_all_named(lend)
        check_equal(text_of(find(lend, "借出日期", TEXT)), today.isoformat(),
                    "the proposed lend date")
        check_equal(text_of(find(lend, "最迟归还日期", TEXT)),
                    (today + datetime.timedelta(days=14)).isoformat(),
                    "the proposed latest return date")
        # The first person in name order is proposed; a drop-down list reads as its item.
        check_equal(find(lend, "借出人", COMBO).name, "张三", "the proposed borrower")
        type_text(find(lend, "借出日期", TEXT), lent_on.isoformat())
        wait_for("the latest return date to follow the lend date",
                 lambda: text_of(find(lend, "最迟归还日期", TEXT)) == due.isoformat())
        fill(lend, "说明", "e2e 借出")
        press_button(lend, "保存")
        program.window_gone("三体 - 借出")
        wait_grid(catalogue, "the borrower in the catalogue row", lambda texts: "张三" in texts)
        # Lent already: only the message, titled with the application's title.
        press_button(catalogue, "借出")
        box = program.message("【三体】已经借出！", title="图书Quillet")
        check_all_named(box)
        program.answer(box)
        close(program, catalogue, "图书")

        overdue = open_from_main(program, "超期未归还提醒")
        texts = wait_grid(overdue, "the lending in the overdue list",
                          lambda texts: texts if "三体" in texts else None)
        check("张三" in texts, f"the overdue list does not name the borrower: {texts}")
        close(program, overdue, "超期未归还提醒")

        # Take it back.
        catalogue = open_from_main(program, "图书")
        press_button(catalogue, "归还")
        back = program.window("三体 - 归还")
        check_all_named(back)
        check_equal(text_of(find(back, "归还日期", TEXT)), today.isoformat(),
                    "the proposed return date")
        fill(back, "说明", "完好")
        press_button(back, "保存")
        program.window_gone("三体 - 归还")
        wait_grid(catalogue, "the catalogue row without a borrower",
                  lambda texts: "三体" in texts and "张三" not in texts)

        # Its history shows the one lending, returned.
        press_button(catalogue, "借还记录")
        history = program.window("三体 - 借还记录")
        check_all_named(history)
        texts = wait_grid(history, "the lending in the item's history",
                          lambda texts: texts if "完好" in texts else None)
        check("e2e 借出" in texts, f"the history lacks the lend note: {texts}")
        close(program, history, "三体 - 借还记录")
        close(program, catalogue, "图书")

        overdue = open_from_main(program, "超期未归还提醒")
        wait_grid(overdue, "an empty overdue list", lambda texts: "三体" not in texts)
        close(program, overdue, "超期未归还提醒")

        # The person's records: the one lending, returned; gone once only open ones are shown.
        people = open_from_main(program, "人员")
        press_button(people, "借还记录")
        records = program.window("张三 - 借还记录")
        check_all_named(records)
        wait_grid(records, "the lending in the person's records",
                  lambda texts: "三体" in texts and "完好" in texts)
        # Ticked with the space bar, as a person does (the box refreshes the list on a click).
        focus(find(records, "未归还", CHECK))
        key("space")
        wait_grid(records, "no open lending of the person", lambda texts: "三体" not in texts)
        close(program, records, "张三 - 借还记录")
        close(program, people, "人员")

        settings = open_from_main(program, "设置")
        fill(settings, "公司名称", "青石社区图书室")
        press_button(settings, "保存")
        program.window_gone("设置")
        program.window("图书Quillet - 青石社区图书室")
        program.close_window("图书Quillet - 青石社区图书室")
        check_equal(program.wait_exit(), 0, "the program's exit code")

        # What the day left in the database.
        book = program.sql("select ono, onm, py, days, usr, fromdt from base_book")
        check_equal(book, [{"ono": "B-001", "onm": "三体", "py": "santi", "days": "14",
                            "usr": "", "fromdt": ""}], "the item row")
        people_rows = program.sql("select usr, py from base_usr")
        check_equal(people_rows, [{"usr": "张三", "py": "zhangsan"}], "the people")
        lendings = program.sql("select usr, fromdt, todt, backdt, rem1, rem2, odt1, odt2 "
                               "from bill_lend")
        check_equal(len(lendings), 1, "lendings stored")
        row = lendings[0]
        check_equal((row["usr"], row["rem1"], row["rem2"]), ("张三", "e2e 借出", "完好"),
                    "the lending row")
        # The operation stamps are the moments the forms were opened: today.
        for stamp in ("odt1", "odt2"):
            check(row[stamp].startswith(today.isoformat()), f"{stamp} {row[stamp]!r}")
        check(row["fromdt"].startswith(lent_on.isoformat()), f"lend date {row['fromdt']!r}")
        check(row["todt"].startswith(due.isoformat()), f"latest return date {row['todt']!r}")
        check(row["backdt"].startswith(today.isoformat()), f"return date {row['backdt']!r}")
        check_equal(program.sql("select company from param where oid = 1"),
                    [{"company": "青石社区图书室"}], "the company")

        shortcut = os.path.join(program.home, "Desktop", "图书Quillet.desktop")
        check(os.path.isfile(shortcut), f"no shortcut at {shortcut}")
        with open(shortcut, encoding="utf-8") as entry:
            lines = entry.read().splitlines()
        check(f"Exec={program.exe}" in lines, f"the shortcut does not start the program: {lines}")
        log("the day's rows and the shortcut are as expected")
    finally:
        program.cleanup()


if __name__ == "__main__":
    raise SystemExit(main(run))
