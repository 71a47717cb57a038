#!/usr/bin/env python3
"""Writes common/texts.h: every fixed text of the tools as Shift-JIS (CP932) bytes,
with the readable text beside it. Run from the repository root after editing TEXTS."""

# The usage texts that --help (and -h) prints behind the banner. A "\n" in them is
# written as CR LF; every line fits 79 columns (bytes) of a terminal.
EXIT_CODES = (
    "終了コード：\n"
    "  0      実行が完了しました。\n"
    "  1      中止しました（{refusals}）。\n"
    "{extra}"
    "  255    Ctrl-C で中断しました。\n"
    "  その他 ファイル操作のエラー番号です。標準出力の最後の行に\n"
    "         「Runtime error 番号 at 場所.」が出ます。\n"
)
# The setting of the whole family, in every usage text; each tool says only what
# holds for it: a tool that reads a source says how TEVO_ENCODING=Shift_JIS reads
# it, a tool that writes TEVO files says that they are Shift_JIS whatever the setting.
def setting(reads_source, writes_tevo_files):
    text = (
        "標準出力と標準エラー出力は、ロケール（LC_CTYPE）の文字コードで書き出します。\n"
        "UTF-8 のロケールでは UTF-8、C ロケールやそのほかのロケールでは Shift_JIS です\n"
        "（Windows では、端末には端末の文字コードで、パイプやファイルには ANSI コード\n"
        "ページで決まります）。環境変数 TEVO_ENCODING はロケールより優先します：\n"
        "  UTF-8      （utf8 も可）どの標準出力にも UTF-8 で書き出します。\n"
        "  Shift_JIS  （Shift-JIS、sjis、cp932、Windows-31J、MS932 も可）端末にも\n"
    )
    if reads_source:
        text += "             Shift_JIS で書き出し、ソースは常に Shift_JIS として読みます。\n"
    else:
        text += "             Shift_JIS で書き出します。\n"
    if writes_tevo_files:
        text += "TEVO のファイルは、どの設定でも Shift_JIS で書き込みます。\n"
    return text + "\n"


# How the compilers and checkers read a source, in their usage texts.
SOURCE_ENCODING = (
    "ソースは、先頭に BOM（0xEF 0xBB 0xBF）があるか、全体が UTF-8 として正しく\n"
    "3 バイト以上の文字を含むとき、UTF-8 として読んで Shift_JIS に変換します。\n"
    "それ以外は Shift_JIS として読みます。\n"
    "\n"
)
# The compilers' exit code for a UTF-8 source that cannot be converted.
EXIT_UNCONVERTIBLE = (
    "  120    UTF-8 のソースに Shift_JIS にない文字（または UTF-8 として読めない\n"
    "         バイト）があり、何も書き込まずに終了しました。\n"
)
# The option of the tools that ask before they overwrite.
YES_OPTION = (
    "  -y, --yes  上書きの確認すべてに Y と答えます（確認と答えも表示します）。\n"
    "             答えは標準入力からも渡せます：yes | {tool} ファイル\n"
)
MORE = "詳しくは「man {tool}」をご覧ください。\n"
# On Windows there is no man: the .zip holds the manual pages as text in doc\man\ja\
# (Japanese) and doc\man\ (English), beside the README files.
MORE_WINDOWS = (
    "詳しくは、展開したフォルダの doc\\man\\ja\\{tool}.txt（マニュアル）と\n"
    "doc\\README.ja.md をご覧ください。\n"
)

ROUTEPAK_USAGE = (
    "使い方：routepak [-y] 経路ソースファイル\n"
    "        routepak --help | -h | --version\n"
    "\n"
    "経路ソースファイル（Shift_JIS か UTF-8 のテキスト）を読み、同じディレクトリに\n"
    "経路一覧 TEVO_USD.RT と経路データファイル TEVO_URT.DAT を書き込みます。すでに\n"
    "あるファイルは、上書きしてよいか確認してから書き込みます（Y で続行）。\n"
    "\n"
    + YES_OPTION.format(tool="routepak")
    + "\n"
    "各行の種類は、最初のトークンの先頭の文字で決まります：\n"
    "  ; コメント            読み飛ばします。\n"
    "  # 経路コード 経路名 種別\n"
    "                        経路を登録します。「#」のあとに空白が必要です。\n"
    "                        経路コードは 9 バイト、経路名は 14 バイトまでです。\n"
    "  値1 値2               経路データです。行は数字で始めます。値は 10 進数で、\n"
    "                        2 つ目の値は「$1F」のような 16 進数でも書けます。\n"
    "  0                     経路データの終わりの 0 を書き込みます。\n"
    "それ以外の行は、警告を出して無視します。\n"
    "\n"
    + SOURCE_ENCODING
    + setting(True, True)
    + EXIT_CODES.format(refusals="入力ファイルの指定がない／見つからない、\n"
                        "         上書きを断ったなど", extra=EXIT_UNCONVERTIBLE)
    + MORE.format(tool="routepak")
)

ALIASPAK_USAGE = (
    "使い方：aliaspak [-y] エイリアスソースファイル\n"
    "        aliaspak --help | -h | --version\n"
    "\n"
    "エイリアスソースファイル（Shift_JIS か UTF-8 のテキスト）を読み、同じ\n"
    "ディレクトリにエイリアステーブル TEVO_USD.DAT を書き込みます。登録した\n"
    "レコードと個数は標準出力に出ます。すでにあるファイルは、上書きしてよいか確認\n"
    "してから書き込みます（Y で続行）。エイリアスソースにはコメントを書けません。\n"
    "\n"
    + YES_OPTION.format(tool="aliaspak")
    + "\n"
    "エイリアスソースは 1 行に 1 レコードです：\n"
    "  コード 名前 種別 番号\n"
    "コードは 9 バイト、名前は 14 バイトまでです。種別と番号は 10 進数か、「$」を\n"
    "付けた 16 進数です。コードか名前のない行（空行など）は区切り行です。最初の\n"
    "区切り行より前は発着駅エイリアス、後は経路関係データの読みとして登録します。\n"
    "\n"
    + SOURCE_ENCODING
    + setting(True, True)
    + EXIT_CODES.format(refusals="入力ファイルの指定がない／見つからない、\n"
                        "         上書きを断ったなど", extra=EXIT_UNCONVERTIBLE)
    + MORE.format(tool="aliaspak")
)

ALIASLST_USAGE = (
    "使い方：aliaslst [--format=tsv|csv|json] エイリアステーブルファイル\n"
    "        aliaslst --help | -h | --version\n"
    "\n"
    "エイリアステーブルファイル（aliaspak が書き込む TEVO_USD.DAT）を読み、\n"
    "1 レコードを 1 行にして標準出力に書き出します。ファイルは変更しません。\n"
    "各行は、コード（9 バイト）、名前（14 バイト）、種別、番号をタブで区切った\n"
    "ものです。最初の行はヘッダレコードで、番号は発着駅エイリアスの個数です。\n"
    "\n"
    "  --format=tsv|csv|json\n"
    "         スクリプト向けの形です。1 レコードを 1 行（行末は LF）にして、\n"
    "         レコード番号（0 から）、部分（header、station、reading）、コード、\n"
    "         名前、種別、番号を、空白で埋めずに書き出します。json は 1 行に\n"
    "         1 つのオブジェクトで、どの設定でも UTF-8 です。\n"
    "\n"
    + setting(False, False)
    + EXIT_CODES.format(refusals="ファイルの指定がない／見つからない", extra="")
    + MORE.format(tool="aliaslst")
)

ROUTELST_USAGE = (
    "使い方：routelst 経路一覧ファイル\n"
    "        routelst --help | -h | --version\n"
    "\n"
    "経路一覧（routepak が書き込む TEVO_USD.RT）と、同じディレクトリの経路データ\n"
    "ファイル TEVO_URT.DAT を読み、経路ソースを標準出力に書き出します。その\n"
    "ソースを routepak にかけると、同じ 2 つのファイルができます。ファイルは\n"
    "変更しません。\n"
    "\n"
    "  routelst TEVO_USD.RT > ROUTE.TXT\n"
    "\n"
    "ソースに書けない内容（負の値、壊れた行など）は、標準エラー出力に知らせ、\n"
    "ソースにはコメント行として残します。\n"
    "\n"
    + setting(False, False)
    + EXIT_CODES.format(refusals="ファイルの指定がない／見つからない",
                        extra="  2      ソースに書けない内容をコメント行として残しました。\n")
    + MORE.format(tool="routelst")
)

# The checkers' options, in their usage texts.
CHECKER_OPTIONS = (
    "オプション：\n"
    "  --format=text|gcc|json|sarif\n"
    "         指摘の書き方です。text（既定）は上の形、gcc はエディタや CI が読む\n"
    "         「ファイル:行:列: warning: 内容 [コード]」の形で、列は文字で数えます。\n"
    "         json と sarif（SARIF 2.1.0）は、どの設定でも UTF-8 で書き出します。\n"
    "  --ignore=コード,...\n"
    "         そのコードの指摘を書き出さず、件数にも数えません。\n"
    "\n"
)
ROUTECHK_USAGE = (
    "使い方：routechk [オプション] 経路ソースファイル\n"
    "        routechk --help | -h | --version\n"
    "\n"
    "経路ソースファイルを routepak と同じように読み、routepak が警告を出さずに\n"
    "切り詰めたり、無視したり、別の値にしたりする箇所を、1 件 1 行で標準出力に\n"
    "書き出します。ファイルは書き込みません。\n"
    "\n"
    "  [警告 R005] 直したほうがよい箇所です。件数に数えます\n"
    "              （1 件以上で終了コード 2）。\n"
    "  [注意 R011] 知っておくとよいことです。件数には数えません。\n"
    "  R005 などは指摘の種類を表すコードです。\n"
    "\n"
    + CHECKER_OPTIONS
    + SOURCE_ENCODING
    + setting(True, False)
    + EXIT_CODES.format(refusals="入力ファイルの指定がない／見つからない",
                        extra="  2      警告がありました。\n")
    + MORE.format(tool="routechk")
)

ALIASCHK_USAGE = (
    "使い方：aliaschk [オプション] エイリアスソースファイル\n"
    "        aliaschk --help | -h | --version\n"
    "\n"
    "エイリアスソースファイルを aliaspak と同じように読み、aliaspak が警告を\n"
    "出さずに切り詰めたり、無視したり、別の値にしたりする箇所を、1 件 1 行で\n"
    "標準出力に書き出します。ファイルは書き込みません。\n"
    "\n"
    "  [警告 A005] 直したほうがよい箇所です。件数に数えます\n"
    "              （1 件以上で終了コード 2）。\n"
    "  [注意 A002] 知っておくとよいことです。件数には数えません。\n"
    "  A005 などは指摘の種類を表すコードです。\n"
    "\n"
    + CHECKER_OPTIONS
    + SOURCE_ENCODING
    + setting(True, False)
    + EXIT_CODES.format(refusals="入力ファイルの指定がない／見つからない",
                        extra="  2      警告がありました。\n")
    + MORE.format(tool="aliaschk")
)

# ---- English --help and --version (a reader whose messages are not Japanese) ----
# The usage texts in English, for the same tools, in the same order of parts.
EN_EXIT_CODES = (
    "Exit status:\n"
    "  0      the run completed.\n"
    "  1      the run was stopped ({refusals}).\n"
    "{extra}"
    "  255    interrupted by Ctrl-C.\n"
    "  other  the error number of a file operation; the last line on standard\n"
    "         output is \"Runtime error NUMBER at PLACE.\"\n"
)
def en_setting(reads_source, writes_tevo_files):
    text = (
        "Standard output and standard error are written in the character set of the\n"
        "locale (LC_CTYPE; on Windows the console's, or the ANSI code page for a pipe\n"
        "or a file): UTF-8 in a UTF-8 locale, Shift_JIS in the C locale and in any\n"
        "other. The environment variable TEVO_ENCODING overrides the locale:\n"
        "  UTF-8      (or utf8) UTF-8 on every standard stream.\n"
        "  Shift_JIS  (or Shift-JIS, sjis, cp932, Windows-31J, MS932) Shift_JIS\n"
    )
    if reads_source:
        text += "             everywhere, a terminal too; a source is always read as Shift_JIS.\n"
    else:
        text += "             everywhere, a terminal too.\n"
    if writes_tevo_files:
        text += "The TEVO files are written in Shift_JIS whatever the setting.\n"
    return text + (
        "Messages are in Japanese; this text is in English because the locale's\n"
        "language is not.\n"
        "\n")


EN_SOURCE_ENCODING = (
    "A source is read as UTF-8 and converted to Shift_JIS when it begins with a BOM\n"
    "(EF BB BF), or when all of it is valid UTF-8 with a character of 3 bytes or\n"
    "more; otherwise it is read as Shift_JIS.\n"
    "\n"
)
EN_EXIT_UNCONVERTIBLE = (
    "  120    a UTF-8 source holds a character that Shift_JIS lacks (or a byte that\n"
    "         is no UTF-8); nothing was written.\n"
)
EN_MORE = "See \"man {tool}\" for more.\n"
EN_MORE_WINDOWS = (
    "See doc\\man\\{tool}.txt (the manual) and doc\\README.md in the unpacked\n"
    "folder for more.\n"
)
EN_OPTIONS = "--help | -h | --version\n"
# The option of the tools that ask before they overwrite.
EN_YES_OPTION = (
    "  -y, --yes  answers every overwrite question Y (the question and the answer\n"
    "             are still shown). Answers may also come from standard input:\n"
    "             yes | {tool} FILE\n"
)

ROUTEPAK_USAGE_EN = (
    "Usage: routepak [-y] ROUTE-SOURCE\n"
    "       routepak " + EN_OPTIONS +
    "\n"
    "Reads the route source (Shift_JIS or UTF-8 text) and writes the route listing\n"
    "TEVO_USD.RT and the route data file TEVO_URT.DAT in its directory. Before it\n"
    "replaces a file that exists, it asks (Y goes on).\n"
    "\n"
    + EN_YES_OPTION.format(tool="routepak")
    + "\n"
    "The first character of a line's first token tells what the line is:\n"
    "  ; comment             skipped.\n"
    "  # CODE NAME KIND      a route; a blank must follow the \"#\". The code takes\n"
    "                        up to 9 bytes, the name up to 14.\n"
    "  VALUE1 VALUE2         route data; the line begins with a digit. Values are\n"
    "                        decimal; the second may also be hexadecimal (\"$1F\").\n"
    "  0                     writes the 0 that ends a route's data.\n"
    "Any other line is ignored with a warning.\n"
    "\n"
    + EN_SOURCE_ENCODING
    + en_setting(True, True)
    + EN_EXIT_CODES.format(refusals="no input file given or found, an overwrite\n"
                           "         declined, and the like", extra=EN_EXIT_UNCONVERTIBLE)
    + EN_MORE.format(tool="routepak")
)

ALIASPAK_USAGE_EN = (
    "Usage: aliaspak [-y] ALIAS-SOURCE\n"
    "       aliaspak " + EN_OPTIONS +
    "\n"
    "Reads the alias source (Shift_JIS or UTF-8 text) and writes the alias table\n"
    "TEVO_USD.DAT in its directory; the records and their count go to standard\n"
    "output. Before it replaces a file that exists, it asks (Y goes on). An alias\n"
    "source has no comments.\n"
    "\n"
    + EN_YES_OPTION.format(tool="aliaspak")
    + "\n"
    "One record a line:\n"
    "  CODE NAME KIND NUMBER\n"
    "The code takes up to 9 bytes, the name up to 14. KIND and NUMBER are decimal,\n"
    "or hexadecimal after a \"$\". A line without a code or a name (an empty line)\n"
    "is a break: the records before the first break are station aliases, those\n"
    "after it readings of route data.\n"
    "\n"
    + EN_SOURCE_ENCODING
    + en_setting(True, True)
    + EN_EXIT_CODES.format(refusals="no input file given or found, an overwrite\n"
                           "         declined, and the like", extra=EN_EXIT_UNCONVERTIBLE)
    + EN_MORE.format(tool="aliaspak")
)

ALIASLST_USAGE_EN = (
    "Usage: aliaslst [--format=tsv|csv|json] ALIAS-TABLE\n"
    "       aliaslst " + EN_OPTIONS +
    "\n"
    "Reads the alias table (TEVO_USD.DAT, as aliaspak writes it) and writes one line\n"
    "a record to standard output; the file is not changed. Each line holds the code\n"
    "(9 bytes), the name (14 bytes), the kind and the number, separated by tabs. The\n"
    "first line is the header record; its number is the count of station aliases.\n"
    "\n"
    "  --format=tsv|csv|json\n"
    "         For scripts: a line per record, ended with LF, of the record's number\n"
    "         (from 0), its part (header, station, reading), the code and the name\n"
    "         unpadded, the kind and the number. json is one object a line, always\n"
    "         in UTF-8.\n"
    "\n"
    + en_setting(False, False)
    + EN_EXIT_CODES.format(refusals="no file given or found", extra="")
    + EN_MORE.format(tool="aliaslst")
)

ROUTELST_USAGE_EN = (
    "Usage: routelst ROUTE-LISTING\n"
    "       routelst " + EN_OPTIONS +
    "\n"
    "Reads the route listing (TEVO_USD.RT, as routepak writes it) and the route data\n"
    "file TEVO_URT.DAT in its directory, and writes a route source to standard\n"
    "output that routepak compiles back to the same two files. No file is changed.\n"
    "\n"
    "  routelst TEVO_USD.RT > ROUTE.TXT    (replaces a ROUTE.TXT that exists)\n"
    "\n"
    "What a source cannot hold (a negative value, a broken line) is told on\n"
    "standard error and kept in the source as a comment line.\n"
    "\n"
    + en_setting(False, False)
    + EN_EXIT_CODES.format(refusals="no file given or found",
                           extra="  2      something was kept as a comment line.\n")
    + EN_MORE.format(tool="routelst")
)

# The checkers' options, in their English usage texts.
EN_CHECKER_OPTIONS = (
    "Options:\n"
    "  --format=text|gcc|json|sarif\n"
    "         How findings are written: text (the default) as above, gcc as the\n"
    "         \"FILE:LINE:COLUMN: warning: MESSAGE [CODE]\" lines editors and CI read\n"
    "         (columns in characters), json and sarif (SARIF 2.1.0) always in UTF-8.\n"
    "  --ignore=CODE,...\n"
    "         Leaves the findings of those codes out; they are not counted either.\n"
    "\n"
)
ROUTECHK_USAGE_EN = (
    "Usage: routechk [OPTIONS] ROUTE-SOURCE\n"
    "       routechk " + EN_OPTIONS +
    "\n"
    "Reads the route source as routepak does and writes, one a line on standard\n"
    "output, what routepak would cut, drop or turn into another value without a\n"
    "warning. No file is written.\n"
    "\n"
    "  [警告 R005] a warning, counted; R005 is the code of its kind of finding.\n"
    "  [注意 R011] a note, worth knowing, not counted.\n"
    "\n"
    + EN_CHECKER_OPTIONS
    + EN_SOURCE_ENCODING
    + en_setting(True, False)
    + EN_EXIT_CODES.format(refusals="no input file given or found",
                           extra="  2      there were warnings.\n")
    + EN_MORE.format(tool="routechk")
)

ALIASCHK_USAGE_EN = (
    "Usage: aliaschk [OPTIONS] ALIAS-SOURCE\n"
    "       aliaschk " + EN_OPTIONS +
    "\n"
    "Reads the alias source as aliaspak does and writes, one a line on standard\n"
    "output, what aliaspak would cut, drop or turn into another value without a\n"
    "warning. No file is written.\n"
    "\n"
    "  [警告 A005] a warning, counted; A005 is the code of its kind of finding.\n"
    "  [注意 A002] a note, worth knowing, not counted.\n"
    "\n"
    + EN_CHECKER_OPTIONS
    + EN_SOURCE_ENCODING
    + en_setting(True, False)
    + EN_EXIT_CODES.format(refusals="no input file given or found",
                           extra="  2      there were warnings.\n")
    + EN_MORE.format(tool="aliaschk")
)

# What --version prints behind the line "<tool> (tevo-udtools) 1.0.0".
VERSION_LINES = (
    " (tevo-udtools) 1.0.0\n"
    "Copyright (c) 2026 tevo-udtools contributors\n"
    "License MIT: <https://opensource.org/licenses/MIT>. There is NO WARRANTY.\n"
)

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
    ("kIsSameFileAs", " は ", None, "between an output path and the path of the other output it is one file with"),
    ("kSameFileEnd", " と同じファイルです。", None, "behind the other output's path: the two outputs are one file"),
    ("kStandardOutputIs", "標準出力は ", None, "before an output path that standard output writes to (kSameFileEnd behind it)"),
    ("kErrorChannelIs", "標準エラー出力は ", None, "before an output path that the error channel writes to (kSameFileEnd behind it)"),
    ("kNotAFileToWrite", " は通常のファイルではないため、書き込めません。", None, "behind an output path that is a FIFO, a socket or a block device"),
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
    ("Checkers", None, None, "Banner lines and the report of routechk and aliaschk"),
    ("kRoutechkTitle", "ROUTECHK - TEVO for MS-DOS ユーザ定義データファイル制作ツール", None, "first banner line of routechk"),
    ("kAliaschkTitle", "ALIASCHK - TEVO for MS-DOS ユーザ定義データファイル制作ツール", None, "first banner line of aliaschk"),
    ("kNote", "[注意] ", None, "start of a note line (not counted)"),
    ("kWarningOpen", "[警告 ", None, "start of a checker's warning line, its code behind it"),
    ("kNoteOpen", "[注意 ", None, "start of a checker's note line, its code behind it"),
    ("kCodeClose", "] ", None, "behind the code of a checker's finding"),
    ("kColon", ": ", None, "between the line number and the text of a finding"),
    ("kQuoteOpen", "「", None, "before source text in a finding"),
    ("kQuoteClose", "」", None, "behind source text in a finding"),
    ("kAnd", "と", None, "between the kept text and the split character"),
    ("kFirstHalfByte", "の前半 1 バイト", None, "behind the character whose first byte is kept alone"),
    ("kNoFindings", ": 警告はありませんでした。", None, "closing line behind the source: nothing found"),
    ("kFindingsAre", ": 警告は ", None, "closing line behind the source, before the count"),
    ("kFindingsEnd", " 件でした。", None, "closing line behind the count"),
    ("SourceText", None, None, "Findings of both checkers"),
    ("kNotSjisAt", "Shift_JIS（CP932）の文字にならないバイトがあります。", None, "invalid Shift-JIS, before the position"),
    ("kNotSjisByte", " バイト目が ", None, "invalid Shift-JIS, before the byte"),
    ("kNotSjisCount", " で、この行に ", None, "invalid Shift-JIS, before the count"),
    ("kNotSjisEnd", " か所あります。文字コードを Shift_JIS にしてください。", None, "invalid Shift-JIS, behind the count"),
    ("kLongLine", "行の長さが ", None, "a line over 255 bytes, before its length"),
    ("kLongLineKept", " バイトで、255 バイトを超えています。先頭 255 バイトだけが読まれ、残りの ", None, "a line over 255 bytes, before the cut count"),
    ("kLongLineRest", " バイト（", None, "a line over 255 bytes, before the cut bytes"),
    ("kLongLineRestPlain", " バイトは読まれません。", None, "a line over 255 bytes whose rest is only the split character's second byte"),
    ("kLongLineRestEnd", "から）は読まれません。", None, "a line over 255 bytes, behind the cut bytes"),
    ("kLongLineSplit", "255 バイト目で全角文字", None, "a line cut inside a character, before it"),
    ("kLongLineSplitEnd", "が分かれ、前半 1 バイトだけが残ります。", None, "a line cut inside a character, behind it"),
    ("kLongLineFix", "行を 255 バイト以内にしてください。", None, "a line over 255 bytes: what to do"),
    ("kEndMarker", "0x1A（Ctrl-Z）はテキストの終わりとして扱われ、その後ろの ", None, "bytes behind 0x1A, before their count"),
    ("kEndMarkerEnd", " バイトは読まれません。0x1A を取り除いてください。", None, "bytes behind 0x1A, behind their count"),
    ("kIdeographicBlank", "全角の空白は区切りになりません。", None, "the ideographic blank, before the token"),
    ("kIdeographicBlankEnd", "は 1 つのトークンとして読まれます。区切りには半角の空白かタブを使ってください。", None, "the ideographic blank, behind the token"),
    ("kCodesNotChecked", "コードが多すぎるため、この行以降は重複を調べていません。", None, "note: the table of codes is full"),
    ("kUtf8Line", "この行は UTF-8 で書かれているようです。", None, "a line of valid UTF-8 in a source read as Shift-JIS, before the compiler's name"),
    ("kUtf8LineRead", " はこのソースを Shift_JIS として読むので、この行の文字は TEVO で化けます。ファイル全体を同じ文字コードで保存し直してください。", None, "behind the compiler's name"),
    ("kOtherEncodingLine", "この行は、UTF-8 として読んだほかの行と違う文字コード（Shift_JIS など）で書かれているようです。ファイルの中で文字コードが混ざっています。", None, "note behind a byte that breaks UTF-8"),
    ("kBlockJudgedUtf8", "パイプから読むソースは最初の 65,536 バイトで UTF-8 と判断しましたが、この行は UTF-8 ではありません。", None, "note: a pipe judged UTF-8 by its first block, a line behind it that is not"),
    ("kBlockJudgedShiftJis", "パイプから読むソースは最初の 65,536 バイトで Shift_JIS と判断しましたが、この行は UTF-8 で書かれています。", None, "note: a pipe judged Shift-JIS by its first block, a line of UTF-8 behind it"),
    ("kBlockJudgementAdvice", "ソースをファイルとして渡すと、ファイル全体で判断します。", None, "behind either: what to do"),
    ("kSwappedHas", "に全角文字があり、", None, "a code that holds double-byte text, before the name"),
    ("kSwappedAlnum", "は半角の英数字だけです。コードと名前が入れ替わっていませんか。", None, "a name that looks like a code"),
    ("RouteCheck", None, None, "Findings of routechk"),
    ("kRouteIgnored", "routepak はこの行に警告を出して無視します。", None, "what routepak does with the line"),
    ("kOnlyBlanks", "空白とタブだけの行です。", None, "a line of blanks and tabs only"),
    ("kOnlyBlanksFix", "空の行にするか、行を削除してください。", None, "a line of blanks and tabs only: what to do"),
    ("kFullWidthDigit", "は全角の数字で始まるので、データ行になりません。", None, "behind a token that starts with a full-width digit"),
    ("kFullWidthDigitFix", "数字は半角で書いてください。", None, "a full-width digit: what to do, behind kRouteIgnored"),
    ("kSign", "は符号で始まるので、データ行になりません。", None, "behind a token that starts with + or -"),
    ("kSignFix", "値は 1 から 32767 の数で、符号を付けずに書いてください。", None, "a sign: what to do, behind kRouteIgnored"),
    ("kDollar", "は「$」で始まるので、データ行になりません。", None, "behind a token that starts with $"),
    ("kDollarFix", "行の最初の値は 10 進数で書いてください。", None, "a $ first: what to do, behind kRouteIgnored"),
    ("kFullWidthMark", "は全角の記号で始まるので、経路の見出しにもコメントにもなりません。", None, "behind a token that starts with a full-width # or ;"),
    ("kFullWidthMarkFix", "半角の「#」か「;」を使ってください。", None, "a full-width # or ;: what to do, behind kRouteIgnored"),
    ("kUnknownStart", "で始まる行は、コメント（;）、経路の見出し（#）、データ行（数字）のどれにもなりません。", None, "behind the first token of any other unrecognised line"),
    ("kGlued", "「#」の直後に空白がありません。", None, "a # glued to the code, before the first token"),
    ("kGluedDropped", "は丸ごと無視され、", None, "behind the glued first token"),
    ("kRouteCodeIs", "経路コードは", None, "before the code a route entry gets"),
    ("kRouteNameIs", "、経路名は", None, "between the code and the name a route entry gets"),
    ("kBecomes", "になります。", None, "behind what a field becomes"),
    ("kGluedLost", "経路コードか経路名がなくなるので、この行は無視されます。", None, "a glued # that leaves no code or name"),
    ("kGluedFix", "「#」のあとに空白を入れてください。", None, "a glued #: what to do"),
    ("kNoCodeNoName", "経路コードと経路名がありません。", None, "a route entry line of the # alone"),
    ("kNoName", "経路名がありません。", None, "a route entry line without a name"),
    ("kEntryFix", "「# A1 東京 3」のように、「#」のあとに経路コード、経路名、種別を書いてください。", None, "a route entry without a code or name: what to do"),
    ("kRouteCode", "経路コード", None, "before a route code"),
    ("kRouteName", "経路名", None, "before a route name"),
    ("kOver9", "は 9 バイトを超えています（", None, "behind a code longer than 9 bytes"),
    ("kOver14", "は 14 バイトを超えています（", None, "behind a name longer than 14 bytes"),
    ("kBytesClose", " バイト）。", None, "behind the length of an overlong field"),
    ("kKeep9Written", "先頭 9 バイトだけが書き込まれ、", None, "what routepak keeps of a code"),
    ("kKeep13Written", "14 バイト目で全角文字が分かれるため、その文字の手前まで（13 バイト）が書き込まれ、", None, "what routepak keeps of a name split at byte 14"),
    ("kKeep14Written", "先頭 14 バイトだけが書き込まれ、", None, "what routepak keeps of a name"),
    ("kKind", "種別", None, "before a kind token"),
    ("kKindNotDigit", "は 1 桁の数字ではありません。種別は先頭の 1 バイトだけで決まり、", None, "behind a kind token that is not one digit"),
    ("kAsWritten", " として書き込まれます。", None, "behind the value routepak writes"),
    ("kKindFix", "種別は 0 から 9 の 1 桁で書いてください。", None, "a kind token: what to do"),
    ("kAfterKind", "種別のあとの", None, "before the first token past the kind"),
    ("kIgnoredFrom", "以降は無視されます。", None, "behind the first ignored token"),
    ("kStartIndex", "この経路の開始位置は ", None, "a start index past 32767, before it"),
    ("kStartIndexEnd", " で、32767 を超えます。routepak はこの行でエラーになって止まり、この経路以降は書き込まれません。", None, "a start index past 32767, behind it"),
    ("kSameAsLine", "は ", None, "a duplicate code, before the number of the earlier line"),
    ("kSameRoute", " 行目と同じです。同じ経路コードの経路が 2 つ書き込まれます。", None, "a duplicate route code, behind the earlier line"),
    ("kNoValues", "には値がありません。開始位置は次の経路と同じ ", None, "note: a route without values of its own, before the start index"),
    ("kNoValuesLast", "には値がありません。ファイルの最後の経路で、開始位置 ", None, "note: the last route has no values, before its start index"),
    ("kNoValuesLastEnd", " の値はありません。", None, "note: the last route has no values, behind its start index"),
    ("kNoValuesEnd", " です。", None, "note: a route without values, behind the start index"),
    ("kZeroRest", "「0」の行では 0 だけが書き込まれ、後ろの", None, "a line of 0 and more, before the ignored token"),
    ("kZeroRestEnd", "以降は無視されます。別の値は次の行に書いてください。", None, "a line of 0 and more, behind the ignored token"),
    ("kValue", "値", None, "before a value token"),
    ("kSecondValue", "2 つ目の値", None, "before the second value token"),
    ("kNoNumberLine", "は数値として解釈できないので 0 とみなされ、この行は無視されます。", None, "a first value that is no number"),
    ("kWrapsTo", "は 16 ビットに収まらず、", None, "a value that wraps, before what it wraps to"),
    ("kWrappedIgnored", " になるので、この行は無視されます。", None, "a value that wraps to 0 or below (the line is ignored)"),
    ("kValueFix", "値は 1 から 32767 で書いてください。", None, "a value out of range: what to do"),
    ("kFirstZero", "最初の値が 0 なので、この行は無視されます。0 を書き込むには「0」だけの行にしてください。", None, "a first value of 0 spelt otherwise than 0"),
    ("kNoNumberSecond", "は数値として解釈できないので 0 とみなされ、最初の値 ", None, "a second value that is no number, before the first value"),
    ("kOnlyFirst", " だけが書き込まれます。", None, "behind the first value, the only one written"),
    ("kWrappedZero", "0 になるので、最初の値 ", None, "a second value that wraps to 0, before the first value"),
    ("kSecondZero", "2 つ目の値の 0 は書き込まれず、最初の値 ", None, "a second value 0, before the first value"),
    ("kNegativeSecond", "は負の数なので、この行は無視されます。", None, "a second value below 0"),
    ("kThirdValue", "3 つ目の値", None, "before the first token past the second value"),
    ("kThirdValueEnd", "以降は無視されます。1 行に書ける値は 2 つまでです。", None, "behind the first token past the second value"),
    ("kSwappedRoute", "routepak はこのまま書き込みます。逆なら「# 経路コード 経路名 種別」の順に直してください。", None, "note: code and name swapped, what routepak does and what to do"),
    ("kBeforeFirstRoute", "最初の経路（#）の行より前に経路データがあります。routepak はこの行からの値を TEVO_URT.DAT の先頭に書き込みますが、どの経路もその値を指しません。値を経路の行の後ろに移すか、削除してください。", None, "data lines before the first route entry"),
    ("kUnclosedAt", "（", None, "a route whose values are not closed by 0, before the line of its entry"),
    ("kUnclosedNext", " 行目）の値が「0」の行で終わっていません。TEVO はこの経路の値に続けて、次の経路の値も読みます。この行の前に「0」だけの行を入れてください。", None, "a route not closed by 0 before the next route entry"),
    ("kUnclosedLast", " 行目）の値が「0」の行で終わっていません。ファイルの最後の経路で、TEVO はこの経路の終わりを見つけられません。ファイルの最後に「0」だけの行を入れてください。", None, "the last route not closed by 0, on the last line"),
    ("AliasCheck", None, None, "Findings of aliaschk"),
    ("kSingleToken", "だけの行は区切り行になり、登録されません。", None, "a line of one token"),
    ("kBreakStarts", "この行より後は経路関係データの読みになります。", None, "a line of one token that is the first break"),
    ("kBreakNoEffect", "区切り行はすでにあるので、何も変わりません。", None, "a line of one token after the first break"),
    ("kSingleTokenFix", "登録するには、コードと名前を空白で区切って書いてください。", None, "a line of one token: what to do"),
    ("kReadingsFromHere", "この区切り行より後は経路関係データの読みです。", None, "note: the first break"),
    ("kLaterBreak", "2 つ目以降の区切り行です。意味を持つのは最初の区切り行だけで、この行は何も変えません。", None, "a break after the first one"),
    ("kNoComments", "エイリアスソースにはコメントを書けません。「;」で始まる行も登録され、コードは", None, "a line starting with ;, before the code"),
    ("kNameIs", "、名前は", None, "between the code and the name a record gets"),
    ("kCode", "コード", None, "before an alias code"),
    ("kName", "名前", None, "before an alias name"),
    ("kKeep9Stored", "先頭 9 バイトだけが登録され、", None, "what aliaspak keeps of a code"),
    ("kKeep14Stored", "先頭 14 バイトだけが登録され、", None, "what aliaspak keeps of a name"),
    ("kNameFix", "名前を 14 バイト以内にしてください。", None, "an overlong name: what to do"),
    ("kNumber", "番号", None, "before a number token"),
    ("kNoNumberStored", "は数値として解釈できないので、0 として登録されます。", None, "a kind or number that is no number"),
    ("kKindRange", "は 0 から 255 に収まらず、", None, "a kind out of range, before the stored value"),
    ("kNumberRange", "は 16 ビットに収まらず、", None, "a number out of range, before the stored value"),
    ("kAsStored", " として登録されます。", None, "behind the value aliaspak stores"),
    ("kAfterNumber", "番号のあとの", None, "before the first token past the fourth"),
    ("kSameStation", " 行目と同じです。発着駅エイリアスの中で同じコードが 2 つ登録されます。", None, "a duplicate code among the station aliases"),
    ("kSameReading", " 行目と同じです。経路関係データの読みの中で同じコードが 2 つ登録されます。", None, "a duplicate code among the reading entries"),
    ("kTooManyStations", "発着駅エイリアスが 32767 個を超えます。aliaspak はこの行でエラーになって止まり、エイリアステーブルは完成しません。", None, "the station alias past 32767"),
    ("kSwappedAlias", "aliaspak はこのまま登録します。逆なら「コード 名前 種別 番号」の順に直してください。", None, "note: code and name swapped, what aliaspak does and what to do"),
    ("kNoKindNoNumber", "種別と番号がありません。aliaspak は種別 0、番号 0 として登録します。「1130101 東京 1 1」のように、名前のあとに種別と番号を書いてください。", None, "an alias line of two tokens"),
    ("kNoNumberToken", "番号がありません。aliaspak は番号 0 として登録します。種別のあとに番号を書いてください。", None, "an alias line of three tokens"),
    ("CompiledFiles", None, None, "The checkers on compiled files, and files of another kind"),
    ("kIsRouteListing", " は経路一覧（TEVO_USD.RT）のようです。", None, "a file of the listing's kind, behind its name"),
    ("kIsAliasTable", " はエイリアステーブル（TEVO_USD.DAT）のようです。", None, "a file of the table's kind, behind its name"),
    ("kIsBinary", " はテキストではありません（0x00 のバイトが多くあります）。", None, "a file that is no text and no known file, behind its name"),
    ("kRoutechkKnows", "routechk が調べるのは経路ソースと経路一覧です。", None, "what routechk checks"),
    ("kAliaschkKnows", "aliaschk が調べるのは、エイリアスソースとエイリアステーブルです。", None, "what aliaschk checks"),
    ("kUseAliaschk", "エイリアステーブルは aliaschk で調べてください。", None, "routechk given a table"),
    ("kUseRoutechk", "経路一覧は routechk で調べてください。", None, "aliaschk given a listing"),
    ("kIsSource", " は経路ソースかエイリアスソースのようです。", None, "routelst or aliaslst given a text, behind its name"),
    ("kRoutelstReads", "routelst が読むのは経路一覧（TEVO_USD.RT）です。", None, "routelst given another kind"),
    ("kAliaslstLists", "aliaslst はそのまま 28 バイトずつ表示します。", None, "aliaslst given another kind"),
    ("kListingLineShape", "37 バイトと CR LF の行ではありません。routepak が書く経路一覧の行は、37 バイトと CR LF です。", None, "a listing line of another length or line end"),
    ("kListingCodeField", "経路コードの欄", None, "before the fault of the listing's code field"),
    ("kListingNameField", "経路名の欄", None, "before the fault of the listing's name field"),
    ("kFieldEmpty", "が空です。", None, "a field with nothing in it"),
    ("kFieldSeparator", "に空白、タブ、CR、LF、0x1A のどれかが入っています。", None, "a field holding a separator"),
    ("kFieldTooLong", "が長すぎ、後ろの空白が 2 バイトより少なくなっています。", None, "a field past its width less 2"),
    ("kFieldSplit", "が全角文字の前半 1 バイトで終わっています。routepak は経路名を全角文字の途中で切りません。", None, "a name ending in a lone lead byte"),
    ("kKindField", "種別の欄が 0 から 255 の数ではありません。", None, "a kind field that does not parse"),
    ("kStartField", "開始位置の欄が 1 から 32767 の数ではありません。", None, "a start field that does not parse"),
    ("kNotRoutepaks", "routepak が書いた形ではありません。", None, "behind a field fault"),
    ("kStartIs", "開始位置 ", None, "before a start index"),
    ("kStartBelow", " が前の経路の開始位置 ", None, "between the start index and the one before"),
    ("kStartBelowEnd", " より小さくなっています。TEVO はこの経路の値を前の経路の値の中から読みます。", None, "behind the start index before"),
    ("kStartPast", " が、経路データの値の個数 + 1（", None, "a start index past the data, before the limit"),
    ("kStartPastEnd", "）を超えています。TEVO はこの経路の値を読めません。", None, "behind the limit"),
    ("kDataBeforeFirst", "最初の経路の開始位置は ", None, "values before the first route, before its start"),
    ("kDataBeforeFirstEnd", " です。経路データの先頭の値は、どの経路も指していません。", None, "behind the first start"),
    ("kListingUnclosed", "の値が 0 で終わっていません。TEVO はこの経路の値に続けて、次の経路の値も読みます。", None, "a route of the files whose values are not closed by 0"),
    ("kListingUnclosedLast", "の値が 0 で終わっていません。最後の経路で、TEVO はこの経路の終わりを見つけられません。", None, "the last route of the files not closed by 0"),
    ("kValueIs", "値 ", None, "before a value of the data file"),
    ("kNegativeData", " は負の数です。routepak は 0 と、1 から 32767 の値だけを書き込みます。", None, "a negative value"),
    ("kOddData", "ファイルの長さが奇数です。最後の 1 バイトは値になりません。", None, "a data file of odd length"),
    ("kDataNotFound", " が見つかりません。経路一覧と同じディレクトリに経路データファイルが必要です。", None, "routechk on a listing without its data file"),
    ("kTableLength", "ファイルの長さ ", None, "a table of partial length, before it"),
    ("kTableLengthEnd", " バイトは 28 の倍数ではありません。最後のレコードは途中で切れていて、読まれません。", None, "behind the length"),
    ("kHeaderNotAliaspaks", "ヘッダレコードが aliaspak の書く形ではありません。種別は 0、名前とコードは空で、空白で埋まっているはずです。", None, "a header record of another form"),
    ("kHeaderCount", "ヘッダレコードの発着駅エイリアスの個数 ", None, "before the header's count"),
    ("kHeaderCountNegative", " は負の数です。", None, "a negative count"),
    ("kHeaderCountOver", " が、エイリアスレコードの数 ", None, "a count past the records, before their number"),
    ("kHeaderCountOverEnd", " を超えています。", None, "behind the number of records"),
    ("kRecordName", "このレコードの名前", None, "before the fault of a record's name"),
    ("kRecordCode", "このレコードのコード", None, "before the fault of a record's code"),
    ("kRecordEmpty", "が空です。aliaspak は空の名前やコードを登録しません。", None, "an empty name or code"),
    ("kRecordOverCapacity", "の長さのバイトが容量を超えています。", None, "a length byte over the capacity"),
    ("kRecordSeparator", "に空白かタブが入っています。aliaspak はトークンの区切りを登録しません。", None, "a blank or tab inside"),
    ("kRecordFill", "の後ろが空白で埋まっていません。aliaspak は空白で埋めます。", None, "fill bytes that are not blanks"),
    ("Aliaslst", None, None, "Refusals of aliaslst"),
    ("kSpecifyFileName", "ファイル名を指定してください。", 30, "no argument"),
    ("kFileNotFound", "ファイルが見つかりません。", 26, "the table does not exist"),
    ("kBadListFormatEnd", "」は使えません。tsv、csv、json のどれかを指定してください。", None, "aliaslst's refused format, behind it"),
    ("kNoListFormat", "--format のあとに、tsv、csv、json のどれかを指定してください。", None, "aliaslst's --format without a format"),
    ("Routelst", None, None, "The route source routelst writes, and its findings"),
    ("kSourceHeader", "; routelst が経路一覧と TEVO_URT.DAT から書き出した経路ソースです。", None, "first line of the source"),
    ("kCommentLineNo", "; [エラー] line No.", None, "start of the comment that keeps a listing line"),
    ("kCommentValueNo", "; [エラー] value No.", None, "start of the comment that keeps a value"),
    ("kValueNo", ": value No.", None, "between the data file's path and the value number"),
    ("kNotAListingLine", ": 37 バイトと CR LF の行ではありません。", None, "a listing line of another length or line end"),
    ("kCodeEmpty", ": 経路コードが空です。", None, "a listing line without a code"),
    ("kCodeTooLong", ": 経路コードが 9 バイトを超えています。", None, "a code of 10 or 11 bytes"),
    ("kCodeSeparator", ": 経路コードに空白、タブ、CR、LF、0x1A のどれかが入っています。", None, "a code a source cannot hold"),
    ("kNameEmpty", ": 経路名が空です。", None, "a listing line without a name"),
    ("kNameTooLong", ": 経路名が 14 バイトを超えています。", None, "a name of 15 or 16 bytes"),
    ("kNameSeparator", ": 経路名に空白、タブ、CR、LF、0x1A のどれかが入っています。", None, "a name a source cannot hold"),
    ("kKindNotNumber", ": 種別が 0 から 255 までの数ではありません。", None, "a kind field that does not parse"),
    ("kKindIs", ": 種別 ", None, "before a kind that no kind token gives"),
    ("kKindUnwritable", " はソースに書けません。種別の文字（種別 + 0x30）が空白、タブ、CR、LF、0x1A のどれかになります。", None, "behind that kind"),
    ("kStartNotNumber", ": 開始位置が 1 から 32767 までの数ではありません。", None, "a start index field that does not parse"),
    ("kStartGoesDown", ": 開始位置が前の経路の開始位置より小さくなっています。", None, "a start index below the one before"),
    ("kStartPastValues", ": 開始位置が経路データの値の個数 + 1 を超えています。", None, "a start index past the values"),
    ("kCodeNoUtf8", ": 経路コードに UTF-8 では同じバイトに戻らない文字があります。", None, "a code whose bytes a UTF-8 source cannot give back"),
    ("kNameNoUtf8", ": 経路名に UTF-8 では同じバイトに戻らない文字があります。", None, "a name whose bytes a UTF-8 source cannot give back"),
    ("kKindNoUtf8", " は UTF-8 のソースに書けません。種別の文字（種別 + 0x30）が UTF-8 では同じバイトに戻りません。", None, "behind a kind whose byte a UTF-8 source cannot give back"),
    ("kNegativeValue", ": 負の値はソースに書けません。", None, "a value below 0"),
    ("kOddLength", ": ファイルの長さが奇数です。最後の 1 バイトは値になりません。", None, "a data file of odd length"),
    ("kKeptAsComment", "ソースにはコメント行として残しました。", None, "behind every finding"),
    ("Usage", None, None, "Usage texts for --help, each line ended with CR LF"),
    ("kRoutepakUsage", ROUTEPAK_USAGE, None, "usage text of routepak"),
    ("kAliaspakUsage", ALIASPAK_USAGE, None, "usage text of aliaspak"),
    ("kAliaslstUsage", ALIASLST_USAGE, None, "usage text of aliaslst"),
    ("kRoutelstUsage", ROUTELST_USAGE, None, "usage text of routelst"),
    ("kRoutechkUsage", ROUTECHK_USAGE, None, "usage text of routechk"),
    ("kAliaschkUsage", ALIASCHK_USAGE, None, "usage text of aliaschk"),
    ("UsageEnglish", None, None, "Usage texts for --help in English, and --version, each line ended with CR LF"),
    ("kRoutepakUsageEnglish", ROUTEPAK_USAGE_EN, None, "English usage text of routepak"),
    ("kAliaspakUsageEnglish", ALIASPAK_USAGE_EN, None, "English usage text of aliaspak"),
    ("kAliaslstUsageEnglish", ALIASLST_USAGE_EN, None, "English usage text of aliaslst"),
    ("kRoutelstUsageEnglish", ROUTELST_USAGE_EN, None, "English usage text of routelst"),
    ("kRoutechkUsageEnglish", ROUTECHK_USAGE_EN, None, "English usage text of routechk"),
    ("kAliaschkUsageEnglish", ALIASCHK_USAGE_EN, None, "English usage text of aliaschk"),
    ("kVersionLines", VERSION_LINES, None, "--version behind the tool's name"),
    ("UTF-8", None, None, "A source read as UTF-8 and the setting TEVO_ENCODING"),
    ("kReadAsUtf8", " を UTF-8 のテキストとして読みます。TEVO のファイルには Shift_JIS で書き込みます。", None, "behind the source path: a compiler's note on the error channel"),
    ("kNoteReadAsUtf8", "UTF-8 のテキストとして読みました。TEVO のファイルには Shift_JIS に変換して書き込まれます。", None, "a checker's note on a UTF-8 source"),
    ("kNoSjisChar", "文字 U+", None, "a character with no Shift-JIS form, before its code point in hexadecimal"),
    ("kNoSjisCharEnd", " は Shift_JIS にありません。", None, "behind that code point"),
    ("kLookAlikeAs", " は Shift_JIS にないので、同じ文字の 0x", None, "a checker's note on a look-alike, behind its code point, before the code in hexadecimal"),
    ("kLookAlikeEnd", "」として読みます。", None, "behind the character of that code"),
    ("kCharacterWord", "文字", None, "before a character named by its code point (kCodePointMark)"),
    ("kCodePointMark", " U+", None, "before the code point in hexadecimal, behind kCharacterWord and the character where it is shown"),
    ("kReplaceKnown", "Shift_JIS にある文字（たとえば「", None, "what to do about a character with a known stand-in, before it"),
    ("kReplaceKnownCode", "」0x", None, "behind the stand-in, before its code in hexadecimal"),
    ("kReplaceKnownEnd", "）に置き換えてください。", None, "behind that code"),
    ("kNotUtf8Byte", "UTF-8 として読めないバイト 0x", None, "a byte that breaks UTF-8 in a source with a BOM, before it in hexadecimal"),
    ("kNotUtf8ByteEnd", " があります。", None, "behind that byte"),
    ("kUtf8CutAtEnd", "ファイルの終わりで UTF-8 の文字が途切れています。", None, "a UTF-8 source that ends inside a character"),
    ("kNothingWritten", "何も書き込まずに終了します。", None, "a compiler stopped by such a character or byte"),
    ("kWrittenPartway", "出力ファイルは書きかけのまま終了します。", None, "a compiler stopped so while it wrote its outputs"),
    ("kCompilerStops", " はこのソースから何も書き込まずに終了します。", None, "a checker on such a character or byte, behind the compiler's name"),
    ("kReplaceCharacter", "Shift_JIS にある文字に置き換えてください。", None, "what to do about a character with no Shift-JIS form"),
    ("kSaveAgainAsUtf8", "ファイルを UTF-8 で保存し直してください。", None, "what to do about a byte that breaks UTF-8"),
    ("kBadFormat", "--format の値「", None, "a checker's refused report format, before it (host text)"),
    ("kBadFormatEnd", "」は使えません。text、gcc、json、sarif のどれかを指定してください。", None, "behind the refused format"),
    ("kBadCode", "--ignore の「", None, "a checker's refused code to ignore, before it (host text)"),
    ("kBadCodeEnd", "」は指摘のコードではありません。コードの一覧はマニュアルページにあります。", None, "behind the refused code"),
    ("kNoCodes", "--ignore のあとに、指摘のコードを「R005,S003」のように指定してください。", None, "a checker's --ignore without codes"),
    ("kNoFormat", "--format のあとに、text、gcc、json、sarif のどれかを指定してください。", None, "a checker's --format without a format"),
    ("kBadEncoding", "環境変数 TEVO_ENCODING の値「", None, "a refused setting, before its value (host text)"),
    ("kCutMark", "…", None, "where a shown value was cut"),
    ("kBadEncodingEnd", "」は使えません。UTF-8 か Shift_JIS を指定してください。", None, "behind the refused value"),
    ("Words", None, None, "The line a terminal's error channel gets behind a run-time error report, a refusal or a declined question"),
    ("kWordsStandardInput", "標準入力", None, "what failed: handle 0"),
    ("kWordsStandardOutput", "標準出力", None, "what failed: handle 1"),
    ("kWordsErrorChannel", "標準エラー出力", None, "what failed: handle 2"),
    ("kWordsSomeFile", "ファイル", None, "what failed: a file whose name is not known"),
    ("kWordsOpen", "を開けませんでした", None, "an open for reading failed (behind the file)"),
    ("kWordsWrite", "に書き込めませんでした", None, "a create or a write failed (behind the file)"),
    ("kWordsRead", "を読み込めませんでした", None, "a read failed (behind the file)"),
    ("kWordsClose", "を閉じられませんでした", None, "a close failed (behind the file)"),
    ("kWordsSeek", "の読み書きの位置を移動できませんでした", None, "a seek failed (behind the file)"),
    ("kWordsEmpty", "を空にできませんでした", None, "the emptying of an output failed (behind the file)"),
    ("kWordsTest", "を調べられませんでした", None, "an existence test failed (behind the file)"),
    ("kWordsSameTest", "が同じファイルかどうか調べられませんでした", None, "an identity test failed (behind the two files)"),
    ("kWordsOther", "の操作に失敗しました", None, "any other request failed (behind the file)"),
    ("kWordsNumberOpen", "（", None, "before the error number"),
    ("kWordsUnknownNumber", "（エラー番号 ", None, "before an error number without a meaning of its own"),
    ("kWordsNumberClose", "）。", None, "behind the error number or its meaning"),
    ("kMeaning2", "ファイルが見つかりません", None, "error 2"),
    ("kMeaning3", "パスが見つかりません", None, "error 3"),
    ("kMeaning4", "開いているファイルが多すぎます", None, "error 4"),
    ("kMeaning5", "アクセスが拒否されました", None, "error 5"),
    ("kMeaning6", "ハンドルが無効です", None, "error 6"),
    ("kMeaning12", "アクセスの種類が正しくありません", None, "error 12"),
    ("kMeaning32", "同時に動いている別のプロセスが使っています", None, "error 32"),
    ("kMeaning80", "確かめた後で、ほかのプログラムが同じ名前のファイルを作りました", None, "error 80"),
    ("kMeaning100", "ファイルが途中で終わっています", None, "error 100"),
    ("kMeaning101", "ディスクがいっぱいです", None, "error 101"),
    ("kMeaning103", "ファイルが開かれていません", None, "error 103"),
    ("kMeaning104", "読み取り用に開かれていません", None, "error 104"),
    ("kMeaning105", "書き込み用に開かれていません", None, "error 105"),
    ("kMeaning162", "デバイスの入出力エラーです", None, "error 162"),
    ("kAdviceName", "ファイル名とディレクトリを確かめてください。", None, "what to do about 2 and 3"),
    ("kAdviceTooMany", "ほかのプログラムを終了してから、もう一度実行してください。", None, "what to do about 4"),
    ("kAdviceWritable", "書き込み権限を確かめてください。読み取り専用のファイルには書き込めません。", None, "what to do about 5 on a write"),
    ("kAdviceReadable", "読み取り権限を確かめてください。ディレクトリは指定できません。", None, "what to do about 5 on a read or a test"),
    ("kAdviceHandle", "標準入力・標準出力・標準エラー出力が閉じられていないか確かめてください。", None, "what to do about 6"),
    ("kAdviceKind", "通常のファイルを指定してください。", None, "what to do about 12"),
    ("kAdviceHeld", "そのプロセスが終わってから、もう一度実行してください。", None, "what to do about 32"),
    ("kAdviceAppeared", "そのファイルを確かめてから、もう一度実行してください。", None, "what to do about 80"),
    ("kAdviceShort", "ファイルが壊れていないか確かめてください。", None, "what to do about 100"),
    ("kAdviceFull", "ディスクの空きを増やしてから、もう一度実行してください。", None, "what to do about 101"),
    ("kAdviceReport", "ツールの不具合です。実行したコマンドを添えて報告してください。", None, "what to do about 103, 104 and 105"),
    ("kAdviceDevice", "ディスクやデバイスの接続を確かめてください。", None, "what to do about 162"),
    ("kHelpHint", "使い方は ", None, "a refusal's hint, before the tool's name"),
    ("kHelpHintEnd", " --help で確かめられます。", None, "a refusal's hint, behind the tool's name"),
    ("kDeclined", "中止しました。ファイルは何も変更していません。", None, "a declined question"),
    ("Guide", None, None, "More lines a terminal's error channel gets: what the user typed and what to give instead"),
    ("kNoSuchFile", " というファイルはありません。", None, "behind an argument that names nothing"),
    ("kOptionsWithYes", "オプションは --help、--version、-y だけです。", None, "behind an argument that begins with - (routepak, aliaspak)"),
    ("kOptions", "オプションは --help と --version だけです。", None, "behind an argument that begins with - (the other tools)"),
    ("kCheckerOptions", "オプションは --help、--version、--format、--ignore だけです。", None, "behind an argument that begins with - (routechk, aliaschk)"),
    ("kListerOptions", "オプションは --help、--version、--format だけです。", None, "behind an argument that begins with - (aliaslst)"),
    ("kIsDirectory", " はディレクトリです。ファイルを指定してください。", None, "behind an argument that names a directory"),
    ("kCannotRead", " は読み取れません。読み取り権限を確かめてください。", None, "behind an argument that names a file that cannot be read"),
    ("kDataBeside", "経路データファイル TEVO_URT.DAT は、経路一覧 ", None, "routelst without the data file, before the listing's name"),
    ("kDataBesideEnd", " と同じディレクトリに置いてください。", None, "behind the listing's name"),
    ("kUnusedArguments", "2 つ目以降の引数（", None, "arguments behind the first, before them"),
    ("kUnusedSeparator", "、", None, "between two unused arguments"),
    ("kUnusedArgumentsEnd", "）は使いません。", None, "behind the unused arguments"),
    ("kWrittenBy", " は ", None, "an output given as the input: between its name and the tool"),
    ("kWrittenByEnd", " が書き出すファイルです。", None, "behind the tool that writes it"),
    ("kGiveRouteSource", "入力には経路ソースを指定してください。", None, "what routepak takes instead"),
    ("kGiveAliasSource", "入力にはエイリアスソースを指定してください。", None, "what aliaspak takes instead"),
    ("kAdviceDirectory", "ファイルを作るディレクトリの書き込み権限を確かめてください。", None, "what to do about 5 on the creation of a new file"),
    ("kCutShort", " は途中までしか書き込まれていません。", None, "behind the file a full disk cut short"),
    ("kStandardOutputCutShort", "標準出力は途中までしか書き出されていません。", None, "standard output cut short by a full disk"),
    ("kReasonsWith", "理由は ", None, "a compile with warnings, before the checker's command"),
    ("kReasonsWithEnd", " で確かめられます。", None, "behind the checker's command"),
    ("kOnlyYes", "Y（または y）と答えたときだけ上書きします。", None, "a question answered otherwise than Y or y"),
    ("kNoAnswer", "答えがないまま標準入力が終わりました。", None, "standard input ended before the answer"),
    ("kBrokenAtQuestion", "中断しました。ファイルは何も変更していません。", None, "Ctrl-C at the question"),
    ("The language server", None, None, "What tevo-lsp shows in the editor: the hover of a line, the outline, the titles of its fixes"),
    ("kHoverRouteEntry", "経路の登録（TEVO_USD.RT）: コード", None, "hover of a route entry line, before the code as it is written"),
    ("kHoverRouteName", "、経路名", None, "hover of a route entry line, before the name as it is written"),
    ("kHoverKind", "、種別 ", None, "hover, before the kind as it is written"),
    ("kHoverStartIndex", "、開始位置 ", None, "hover of a route entry line, before its start index"),
    ("kHoverRouteValues", "経路データ（TEVO_URT.DAT）に書き込む値: ", None, "hover of a data line, before its values"),
    ("kHoverValueIndex", "（位置 ", None, "hover of a data line, before the index of its first value"),
    ("kHoverValueIndexEnd", " から）", None, "hover of a data line, after the index of its first value"),
    ("kHoverAliasRecord", "別名のレコード（TEVO_USD.DAT）: コード", None, "hover of an alias line, before the code as it is written"),
    ("kHoverAliasName", "、名前", None, "hover of an alias line, before the name as it is written"),
    ("kHoverAliasNumber", "、番号 ", None, "hover of an alias line, before the number as it is written"),
    ("kHoverSectionBreak", "区切りの行: ここから先は読みの登録です。", None, "hover of an alias source's first section break"),
    ("kOutlineStationAliases", "駅の別名", None, "outline: the first part of an alias source"),
    ("kOutlineReadings", "読み", None, "outline: the part of an alias source behind the section break"),
    ("kOutlineKind", "種別 ", None, "outline: before a route's kind"),
    ("kFixBlankAfterHash", "「#」のあとに空白を入れる", None, "title of the fix that puts a blank behind a glued #"),
    ("kFixHalfWidthDigits", "半角の数字にする", None, "title of the fix that turns full-width digits into half-width ones"),
    ("kFixShiftJisChar", "Shift_JIS にある文字にする", None, "title of the fix that puts the Shift-JIS look-alike in place of a character"),
    ("kFixAsciiBlank", "半角の空白にする", None, "title of the fix that turns an ideographic blank into a half-width one"),
    ("kFixClosingZero", "「0」だけの行を入れる", None, "title of the fix that closes a route's values with a line of 0"),
]


def windows_usage(usage: str, tool: str) -> str:
    """The usage text as a Windows build prints it: /? among the options, and the
    documents of the .zip as the place to read more, as there is no man."""
    more = MORE.format(tool=tool)
    assert usage.endswith(more), tool
    options = "--help | -h | --version\n"
    assert usage.count(options) == 1, tool
    return usage[: -len(more)].replace(options, "--help | -h | /? | --version\n") + (
        MORE_WINDOWS.format(tool=tool)
    )


def windows_usage_english(usage: str, tool: str) -> str:
    """The English usage text as a Windows build prints it (see windows_usage)."""
    more = EN_MORE.format(tool=tool)
    assert usage.endswith(more), tool
    assert usage.count(EN_OPTIONS) == 1, tool
    return usage[: -len(more)].replace(EN_OPTIONS, "--help | -h | /? | --version\n") + (
        EN_MORE_WINDOWS.format(tool=tool)
    )


# The names whose text differs in a Windows build, with that text.
WINDOWS_TEXTS = {
    name: windows_usage(text, name[1:-len("Usage")].lower())
    for name, text, _, _ in TEXTS
    if text is not None and name.endswith("Usage")
}
WINDOWS_TEXTS.update({
    name: windows_usage_english(text, name[1:-len("UsageEnglish")].lower())
    for name, text, _, _ in TEXTS
    if text is not None and name.endswith("UsageEnglish")
})

# The options lines name /? too where the host's own programs take it.
WINDOWS_TEXTS["kOptionsWithYes"] = "オプションは --help、/?、--version、-y だけです。"
WINDOWS_TEXTS["kOptions"] = "オプションは --help、/?、--version だけです。"
WINDOWS_TEXTS["kCheckerOptions"] = "オプションは --help、/?、--version、--format、--ignore だけです。"
WINDOWS_TEXTS["kListerOptions"] = "オプションは --help、/?、--version、--format だけです。"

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


def definition(name, text, count, what):
    data = text.replace("\n", "\r\n").encode("cp932")
    if count is not None:
        assert len(data) == count, (name, len(data), count)
    # The lines of a usage text must fit a terminal of 80 columns.
    if "\n" in text:
        for row in text.split("\n"):
            assert len(row.encode("cp932")) <= 79, (name, row)
    rows = text.rstrip("\n").split("\n")
    if len(rows) == 1 and not text.endswith("\n"):
        lines.append("// \"%s\" (%d bytes): %s" % (text, len(data), what))
    else:
        # A text of whole lines: its first line in quotes, then every line as it reads.
        lines.append("// \"%s\" (%d bytes): %s, %d lines:" % (rows[0], len(data), what, len(rows)))
        lines.extend(("//   | " + row).rstrip() for row in rows)
    lines.append("inline constexpr std::string_view %s{%s, %d};" % (name, literal(data), len(data)))


for name, text, count, what in TEXTS:
    if text is None:
        lines += ["", "// " + what + "."]
        continue
    if name in WINDOWS_TEXTS:
        # A Windows build says where its own documents are instead.
        lines.append("#ifdef _WIN32")
        definition(name, WINDOWS_TEXTS[name], count, what + " (Windows)")
        lines.append("#else")
        definition(name, text, count, what)
        lines.append("#endif")
    else:
        definition(name, text, count, what)
lines += ["", "}  // namespace texts", "// clang-format on", ""]
open("common/texts.h", "w", encoding="utf-8").write("\n".join(lines))
