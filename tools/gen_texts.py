#!/usr/bin/env python3
"""Writes common/texts.h: every fixed text of the tools as Shift-JIS (CP932) bytes,
with the readable text beside it. Run from the repository root after editing TEXTS."""

# The usage texts that --help (and -h) prints behind the banner. A "\n" in them is
# written as CR LF; every line fits 79 columns (bytes) of a terminal.
EXIT_CODES = (
    "終了コード:\n"
    "  0      最後まで処理しました。\n"
    "  1      中止しました（{refusals}）。\n"
    "  255    Ctrl-C で中断しました。\n"
    "  その他 ファイル操作のエラー番号です。標準出力の最後の行に\n"
    "         「Runtime error 番号 at 場所.」が出ます。\n"
)
MORE = "詳しくは「man {tool}」をご覧ください。\n"

ROUTEPAK_USAGE = (
    "使い方: routepak 経路ソースファイル\n"
    "        routepak --help | -h | --version\n"
    "\n"
    "経路ソースファイル（Shift_JIS のテキスト）を読み、同じディレクトリに経路リスト\n"
    "TEVO_USD.RT と経路データファイル TEVO_URT.DAT を書き込みます。すでにある\n"
    "ファイルは、上書きしてよいかを標準入力に聞いてから書き込みます（Y で続行）。\n"
    "\n"
    "経路ソースの各行は、最初のトークンの先頭の文字で決まります:\n"
    "  ; コメント            読み飛ばします。\n"
    "  # 経路コード 経路名 種別\n"
    "                        経路を登録します。「#」のあとに空白が必要です。\n"
    "                        経路コードは 9 バイト、経路名は 14 バイトまでです。\n"
    "  値1 値2               経路データです。行は数字で始めます。値は 10 進数で、\n"
    "                        2 つ目の値は「$1F」のような 16 進数でも書けます。\n"
    "  0                     経路データの終わりの 0 を書き込みます。\n"
    "それ以外の行は、警告を出して無視します。\n"
    "\n"
    + EXIT_CODES.format(refusals="入力ファイルがない、上書きしないなど")
    + MORE.format(tool="routepak")
)

ALIASPAK_USAGE = (
    "使い方: aliaspak エイリアスソースファイル\n"
    "        aliaspak --help | -h | --version\n"
    "\n"
    "エイリアスソースファイル（Shift_JIS のテキスト）を読み、同じディレクトリに\n"
    "エイリアステーブル TEVO_USD.DAT を書き込みます。登録したレコードと個数は\n"
    "標準出力に出ます。すでにあるファイルは、上書きしてよいかを標準入力に聞いて\n"
    "から書き込みます（Y で続行）。\n"
    "\n"
    "エイリアスソースは 1 行に 1 レコードです:\n"
    "  コード 名前 種別 番号\n"
    "コードは 9 バイト、名前は 14 バイトまでです。種別と番号は 10 進数か、「$」を\n"
    "付けた 16 進数です。コードか名前のない行（空行など）は区切り行です。最初の\n"
    "区切り行より前は発着駅エイリアス、後は経路関係データの読みとして登録します。\n"
    "\n"
    + EXIT_CODES.format(refusals="入力ファイルがない、上書きしないなど")
    + MORE.format(tool="aliaspak")
)

ALIASLST_USAGE = (
    "使い方: aliaslst エイリアステーブルファイル\n"
    "        aliaslst --help | -h | --version\n"
    "\n"
    "エイリアステーブルファイル（aliaspak が書き込む TEVO_USD.DAT）を読み、\n"
    "1 レコードを 1 行にして標準出力に書き出します。ファイルは変更しません。\n"
    "各行は、コード（9 バイト）、名前（14 バイト）、種別、番号をタブで区切った\n"
    "ものです。最初の行はヘッダーレコードで、番号は発着駅エイリアスの個数です。\n"
    "\n"
    + EXIT_CODES.format(refusals="ファイル名がない、ファイルが見つからない")
    + MORE.format(tool="aliaslst")
)

# (name, text, expected byte count or None, what it is)
TEXTS = [
    ("Banner", None, None, "Banner lines"),
    ("kRoutepakTitle", "ROUTEPAK - TEVO for MS-DOS ユーザ定義データファイル制作ツール", None, "first banner line of routepak"),
    ("kAliaspakTitle", "ALIASPAK - TEVO for MS-DOS ユーザ定義データファイル制作ツール", None, "first banner line of aliaspak"),
    ("kAliaslstTitle", "ALIASLST - TEVO for MS-DOS ユーザ定義データファイル制作ツール", None, "first banner line of aliaslst"),
    ("kVersion", "Version 1.0", None, "second banner line of routepak and aliaspak, before the notice"),
    ("kVersionAlpha", "Version 1.0α", 13, "second banner line of aliaslst, before the notice"),
    ("kMakerNotice", "  (C) tevo-udtools", None, "two blanks and the maker's notice behind the version"),
    ("Overwrite", None, None, "Announce-or-ask before an output file is created"),
    ("kCreatedNew", " を新規に作成しました。", 23, "behind the path of an output file that does not exist yet"),
    ("kAlreadyExists", " がすでに存在します。", 21, "behind the path of an existing output file"),
    ("kOverwritePrompt", "上書きしますか？ [Y/N] ", 23, "the question; the answer is typed behind it"),
    ("Refusals", None, None, "Refusals of routepak and aliaspak"),
    ("kInputFile", "入力ファイル", None, "subject of the refusals"),
    ("kPleaseSpecify", "を指定してください。", None, "behind kInputFile: no argument"),
    ("kNotFound", "が見つかりません。", None, "behind kInputFile: the input does not exist"),
    ("kSpaceNotFound", " が見つかりません。", 19, "behind the argument (aliaspak): the input does not exist"),
    ("kSameAsInput", " は入力ファイルと同じファイルです。", None, "behind an output path that is the input file itself"),
    ("Routepak", None, None, "Warnings and errors of routepak"),
    ("kWarning", "[警告] ", None, "start of a warning line"),
    ("kError", "[エラー] ", None, "start of an error line"),
    ("kLineNo", ": line No.", None, "between the argument and the line number"),
    ("kIgnored", ": 内容を無視しました。", None, "end of a warning line"),
    ("kIndexTooLarge", ": 開始位置が 32767 を超えます。", None, "end of the error line for a start index past 32767"),
    ("Aliaspak", None, None, "Announcements and summary of aliaspak"),
    ("kParticleWo", "を", 2, "between the name column and the announcement"),
    ("kStationAlias", "発着駅エイリアス", 16, "station alias"),
    ("kRegisteredAs", "として登録", 10, "end of a station alias announcement"),
    ("kRouteData", "経路関係データ", 14, "route-related data"),
    ("kRegisteredAsReading", "の読みとして登録", 16, "end of a reading entry announcement"),
    ("kWritten", " を出力しました。", 17, "behind the output path in the summary"),
    ("kCountIs", "の個数は ", 9, "behind kStationAlias in the summary"),
    ("kCountEnd", " 個でした。", 11, "behind the count in the summary"),
    ("kTooManyStationAliases", "発着駅エイリアスが 32767 個を超えます。", None, "refusal of a source with too many station aliases"),
    ("Aliaslst", None, None, "Refusals of aliaslst"),
    ("kSpecifyFileName", "ファイル名を指定してください。", 30, "no argument"),
    ("kFileNotFound", "ファイルが見つかりません。", 26, "the table does not exist"),
    ("Usage", None, None, "Usage texts for --help, each line ended with CR LF"),
    ("kRoutepakUsage", ROUTEPAK_USAGE, None, "usage text of routepak"),
    ("kAliaspakUsage", ALIASPAK_USAGE, None, "usage text of aliaspak"),
    ("kAliaslstUsage", ALIASLST_USAGE, None, "usage text of aliaslst"),
]

HEX = set("0123456789abcdefABCDEF")


def literal(data: bytes) -> str:
    out, prev_hex = [], False
    for b in data:
        c = chr(b)
        if 0x20 <= b < 0x7F and c not in '"\\':
            if prev_hex and c in HEX:
                out.append('" "')
            out.append(c)
            prev_hex = False
        else:
            out.append("\\x%02X" % b)
            prev_hex = True
    return '"' + "".join(out) + '"'


lines = [
    "// Generated by tools/gen_texts.py; edit the table there and run it again.",
    "//",
    "// Every fixed text the tools write, as the Shift-JIS (code page 932) bytes they",
    "// write, with the text itself in the comment above each one. Nothing else in the",
    "// tools spells out a Japanese text.",
    "#pragma once",
    "",
    "#include <string_view>",
    "",
    "// clang-format off",
    "namespace texts {",
]
for name, text, count, what in TEXTS:
    if text is None:
        lines += ["", "// " + what + "."]
        continue
    data = text.replace("\n", "\r\n").encode("cp932")
    if count is not None:
        assert len(data) == count, (name, len(data), count)
    for row in text.split("\n"):
        assert len(row.encode("cp932")) <= 79, (name, row)
    rows = text.rstrip("\n").split("\n")
    if len(rows) == 1 and not text.endswith("\n"):
        lines.append("// \"%s\" (%d bytes): %s" % (text, len(data), what))
    else:
        # A text of whole lines: its first line in quotes, then every line as it reads.
        lines.append("// \"%s\" (%d bytes): %s, %d lines:" % (rows[0], len(data), what, len(rows)))
        lines += [("//   | " + row).rstrip() for row in rows]
    lines.append("inline constexpr std::string_view %s{%s, %d};" % (name, literal(data), len(data)))
lines += ["", "}  // namespace texts", "// clang-format on", ""]
open("common/texts.h", "w", encoding="utf-8").write("\n".join(lines))
