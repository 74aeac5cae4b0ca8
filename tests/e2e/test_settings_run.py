"""A day's first start: the main window on a fresh database, the settings changed and saved,
the program closed; then the desktop shortcut and the settings row as stored. The maker's site
is a local server that records what the pages ask it: the QQ number goes in `q`, the company
name in `c`, on the first start and on the next one with the saved settings."""

import configparser
import os

import pyatspi

from quillet_e2e import (Program, RecordingWebServer, check, check_all_named, check_equal, find,
                         log, main, press_button, fill, text_of, has_state, TEXT)


def run(quillet, quillet_db):
    program = Program(quillet, quillet_db)
    web = RecordingWebServer()
    try:
        program.start(web_base=web.base)
        main_window = program.window("图书Quillet - 公司名称")
        check_equal(web.request("/app/book/main/"), {"q": "", "c": "公司名称"},
                    "the main page's query on a fresh database")
        for caption in ("图书", "人员", "超期未归还提醒", "设置", "桌面快捷方式", "扫码借还"):
            find(main_window, caption, ["push button"])
        check_all_named(main_window)

        press_button(main_window, "设置")
        settings = program.window("设置")
        check_all_named(settings)
        company = find(settings, "公司名称", TEXT)
        check_equal(text_of(company), "公司名称", "the company box on a fresh database")
        check_equal(text_of(find(settings, "管理类型(比如图书/工具)", TEXT)), "图书",
                    "the kind box")
        fill(settings, "公司名称", "青石社区图书室")
        fill(settings, "管理类型(比如图书/工具)", "工具")
        fill(settings, "我的QQ(保存后不可修改)", "12345")
        check_equal(web.request("/app/book/qq/"), {"q": ""}, "the QQ page's query")
        press_button(settings, "保存")
        program.window_gone("设置")

        # The title, the caption and the item button follow the saved values at once.
        main_window = program.window("工具Quillet - 青石社区图书室")
        find(main_window, "工具", ["push button"])

        # Opened again, the stored QQ number is locked.
        press_button(main_window, "设置")
        settings = program.window("设置")
        qq = find(settings, "我的QQ(保存后不可修改)", TEXT)
        check_equal(text_of(qq), "12345", "the QQ box after the save")
        check(has_state(qq, pyatspi.STATE_READ_ONLY), "the stored QQ number is not read-only")
        press_button(settings, "关闭")
        program.window_gone("设置")

        program.close_window("工具Quillet - 青石社区图书室")
        code = program.wait_exit()
        check_equal(code, 0, "the program's exit code")

        rows = program.sql("select * from param where 1=1")
        check_equal(len(rows), 1, "rows of param")
        check_equal((rows[0]["oid"], rows[0]["company"], rows[0]["book"], rows[0]["qq"]),
                    ("1", "青石社区图书室", "工具", "12345"), "the settings row")

        # Closing the window wrote the shortcut under the new title.
        desktop = os.path.join(program.home, "Desktop")
        shortcut = os.path.join(desktop, "工具Quillet.desktop")
        check(os.path.isfile(shortcut), f"no shortcut {shortcut}; the desktop holds "
              f"{os.listdir(desktop) if os.path.isdir(desktop) else 'nothing'}")
        entry = configparser.RawConfigParser(interpolation=None)
        entry.optionxform = str
        entry.read(shortcut, encoding="utf-8")
        section = entry["Desktop Entry"]
        check_equal(section.get("Type"), "Application", "the shortcut's Type")
        check_equal(section.get("Name"), "工具Quillet", "the shortcut's Name")
        check_equal(section.get("Exec"), program.exe, "the shortcut's Exec")
        check_equal(section.get("Path"), program.bin, "the shortcut's working directory")
        check(os.access(shortcut, os.X_OK), "the shortcut is not executable")
        check_equal(os.listdir(desktop), ["工具Quillet.desktop"], "the desktop's files")
        log("shortcut " + shortcut)

        # The next start asks the maker's page with the saved number and name, each in its
        # own place of the query.
        check_equal(program.sql("select qq from param where oid = 1"), [{"qq": "12345"}],
                    "the stored QQ number")
        web.requests.clear()
        program.start(web_base=web.base)
        program.window("工具Quillet - 青石社区图书室")
        check_equal(web.request("/app/book/main/"), {"q": "12345", "c": "青石社区图书室"},
                    "the main page's query with the saved settings")
        program.close_window("工具Quillet - 青石社区图书室")
        check_equal(program.wait_exit(), 0, "the program's exit code after the second start")
    finally:
        web.close()
        program.cleanup()


if __name__ == "__main__":
    raise SystemExit(main(run))
