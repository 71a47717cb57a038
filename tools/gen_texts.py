#!/usr/bin/env python3
"""Writes common/texts.h: every fixed text of the tools as Shift-JIS (CP932) bytes,
with the readable text beside it. Run from the repository root after editing TEXTS."""

# (name, text, expected byte count or None, what it is)
TEXTS = [
    ("Banner", None, None, "Banner lines"),
    ("kRoutepakTitle", "ROUTEPAK - TEVO for MS-DOS ユーザ定義データファイル制作ツール", None, "first banner line of routepak"),
    ("kAliaspakTitle", "ALIASPAK - TEVO for MS-DOS ユーザ定義データファイル制作ツール", None, "first banner line of aliaspak"),
    ("kAliaslstTitle", "ALIASLST - TEVO for MS-DOS ユーザ定義データファイル制作ツール", None, "first banner line of aliaslst"),
    ("kRoutelstTitle", "ROUTELST - TEVO for MS-DOS ユーザ定義データファイル制作ツール", None, "first banner line of routelst"),
    ("kVersion", "Version 1.0", None, "second banner line of routepak, aliaspak and routelst, before the notice"),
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
    ("Routelst", None, None, "The route source routelst writes, and its findings"),
    ("kSourceHeader", "; routelst が経路一覧と TEVO_URT.DAT から書き出した経路ソースです。", None, "first line of the source"),
    ("kCommentLineNo", "; [エラー] line No.", None, "start of the comment that keeps a listing line"),
    ("kCommentValueNo", "; [エラー] value No.", None, "start of the comment that keeps a value"),
    ("kValueNo", ": value No.", None, "between the data file's path and the value number"),
    ("kNotAListingLine", ": 37 バイトと CR LF の行ではありません。", None, "a listing line of another length or line end"),
    ("kCodeEmpty", ": 経路コードが空です。", None, "a listing line without a code"),
    ("kCodeTooLong", ": 経路コードが 9 バイトを超えています。", None, "a code of 10 or 11 bytes"),
    ("kCodeSeparator", ": 経路コードに空白、タブ、CR、LF、1A (16 進) のどれかが入っています。", None, "a code a source cannot hold"),
    ("kNameEmpty", ": 経路名が空です。", None, "a listing line without a name"),
    ("kNameTooLong", ": 経路名が 14 バイトを超えています。", None, "a name of 15 or 16 bytes"),
    ("kNameSeparator", ": 経路名に空白、タブ、CR、LF、1A (16 進) のどれかが入っています。", None, "a name a source cannot hold"),
    ("kKindNotNumber", ": 種別が 0 から 255 までの数ではありません。", None, "a kind field that does not parse"),
    ("kKindIs", ": 種別 ", None, "before a kind that no kind token gives"),
    ("kKindUnwritable", " はソースに書けません。種別の文字 (種別 + 30 (16 進)) が空白、タブ、CR、LF、1A のどれかになります。", None, "behind that kind"),
    ("kStartNotNumber", ": 開始位置が 1 から 32767 までの数ではありません。", None, "a start index field that does not parse"),
    ("kStartGoesDown", ": 開始位置が前の経路の開始位置より小さくなっています。", None, "a start index below the one before"),
    ("kStartPastValues", ": 開始位置が経路データの値の個数 + 1 を超えています。", None, "a start index past the values"),
    ("kNegativeValue", ": 負の値はソースに書けません。", None, "a value below 0"),
    ("kOddLength", ": ファイルの長さが奇数です。最後の 1 バイトは値になりません。", None, "a data file of odd length"),
    ("kKeptAsComment", "ソースにはコメント行として残しました。", None, "behind every finding"),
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
    data = text.encode("cp932")
    if count is not None:
        assert len(data) == count, (name, len(data), count)
    lines.append("// \"%s\" (%d bytes): %s" % (text, len(data), what))
    lines.append("inline constexpr std::string_view %s{%s, %d};" % (name, literal(data), len(data)))
lines += ["", "}  // namespace texts", "// clang-format on", ""]
open("common/texts.h", "w", encoding="utf-8").write("\n".join(lines))
