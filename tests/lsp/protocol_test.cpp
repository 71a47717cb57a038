// tevo-lsp's protocol: sessions driven through the framing and the server as the
// transport drives them, each answer parsed and checked. Texts are UTF-8, as an editor
// sends them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lsp/framing.h"
#include "lsp/server.h"

using nlohmann::json;

namespace {

class Session {
 public:
  explicit Session(bool utf8 = false)
      : server_([this](const std::string& body) { out_.push_back(json::parse(body)); },
                ServerOptions{"file:///doc/findings.md"}) {
    if (!utf8) return;
    Request(1, "initialize",
            {{"capabilities", {{"general", {{"positionEncodings", {"utf-8", "utf-16"}}}}}}});
  }

  // Feeds raw bytes as the transport does: each framed message peeked, then handled.
  void Bytes(const std::string& bytes) {
    reader_.Feed(bytes);
    std::vector<FramedMessage> batch;
    FramedMessage message;
    while (reader_.Next(&message)) batch.push_back(message);
    for (const FramedMessage& each : batch) server_.Peek(each);
    for (FramedMessage& each : batch) server_.Receive(each);
  }
  void Send(const json& message) { Bytes(Frame(message.dump())); }
  void Request(int id, const std::string& method, const json& params = json::object()) {
    Send({{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}});
  }
  void Notify(const std::string& method, const json& params = json::object()) {
    Send({{"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
  }
  void Open(const std::string& uri, const std::string& language, const std::string& text) {
    Notify("textDocument/didOpen",
           {{"textDocument", {{"uri", uri}, {"languageId", language}, {"version", 1}, {"text", text}}}});
  }
  // What the server wrote since the last call.
  std::vector<json> Take() {
    std::vector<json> out;
    out.swap(out_);
    return out;
  }
  // The one message written since the last call.
  json One() {
    std::vector<json> out = Take();
    EXPECT_EQ(out.size(), 1u);
    return out.empty() ? json() : out[0];
  }
  // The diagnostics published once the debounce ends.
  json Published() {
    server_.PublishPending();
    json message = One();
    EXPECT_EQ(message.value("method", ""), "textDocument/publishDiagnostics");
    return message["params"]["diagnostics"];
  }
  LanguageServer& server() { return server_; }

 private:
  std::vector<json> out_;
  LanguageServer server_;
  MessageReader reader_;
};

json Range(int line, int from, int to) {
  return {{"start", {{"line", line}, {"character", from}}}, {"end", {{"line", line}, {"character", to}}}};
}

int ErrorCode(const json& answer) {
  return answer.contains("error") ? answer["error"]["code"].get<int>() : 0;
}

const char kRoute[] =
    "; 経路\r\n"
    "# 山手線外回り 山手線 1\r\n"
    "1001 70000\r\n"
    "0\r\n";

TEST(LspProtocol, WholeSession) {
  Session s;
  s.Request(1, "textDocument/hover");
  EXPECT_EQ(ErrorCode(s.One()), -32002);  // before initialize
  s.Request(2, "initialize", {{"capabilities", {{"general", {{"positionEncodings", {"utf-8"}}}}}}});
  json init = s.One();
  EXPECT_EQ(init["id"], 2);
  EXPECT_EQ(init["result"]["capabilities"]["positionEncoding"], "utf-8");
  EXPECT_EQ(init["result"]["capabilities"]["textDocumentSync"]["change"], 2);
  s.Notify("initialized");
  EXPECT_TRUE(s.Take().empty());

  s.Open("file:///r.txt", "tevo-route", kRoute);
  EXPECT_TRUE(s.Take().empty());  // debounced: nothing before the quiet spell
  json diagnostics = s.Published();
  ASSERT_EQ(diagnostics.size(), 2u);
  // R005 on the code token, counted in UTF-8 bytes: "# " then 6 characters of 3 bytes.
  EXPECT_EQ(diagnostics[0]["code"], "R005");
  EXPECT_EQ(diagnostics[0]["range"], Range(1, 2, 20));
  EXPECT_EQ(diagnostics[0]["severity"], 2);
  EXPECT_EQ(diagnostics[0]["codeDescription"]["href"], "file:///doc/findings.md#r005");
  EXPECT_EQ(diagnostics[1]["code"], "R017");
  EXPECT_EQ(diagnostics[1]["range"], Range(2, 5, 10));
  EXPECT_NE(diagnostics[1]["message"].get<std::string>().find("「70000」"), std::string::npos);

  s.Request(3, "textDocument/hover",
            {{"textDocument", {{"uri", "file:///r.txt"}}}, {"position", {{"line", 2}, {"character", 0}}}});
  std::string hover = s.One()["result"]["contents"]["value"];
  EXPECT_NE(hover.find("1001, 4464"), std::string::npos) << hover;  // 70000 as it wraps
  s.Request(4, "textDocument/hover",
            {{"textDocument", {{"uri", "file:///r.txt"}}}, {"position", {{"line", 1}, {"character", 0}}}});
  hover = s.One()["result"]["contents"]["value"];
  EXPECT_NE(hover.find("「山手線外\xEF\xBF\xBD」"), std::string::npos) << hover;  // cut to 9 bytes
  EXPECT_NE(hover.find("1"), std::string::npos);

  // An incremental edit that fixes line 3: its diagnostic goes, the other stays.
  s.Notify("textDocument/didChange",
           {{"textDocument", {{"uri", "file:///r.txt"}, {"version", 2}}},
            {"contentChanges", {{{"range", Range(2, 5, 10)}, {"text", "700"}}}}});
  diagnostics = s.Published();
  ASSERT_EQ(diagnostics.size(), 1u);
  EXPECT_EQ(diagnostics[0]["code"], "R005");

  s.Request(5, "textDocument/documentSymbol", {{"textDocument", {{"uri", "file:///r.txt"}}}});
  json symbols = s.One()["result"];
  ASSERT_EQ(symbols.size(), 1u);
  EXPECT_EQ(symbols[0]["name"], "山手線外\xEF\xBF\xBD");  // the cut code, its half byte U+FFFD
  EXPECT_EQ(symbols[0]["range"]["start"]["line"], 1);
  EXPECT_EQ(symbols[0]["range"]["end"]["line"], 3);

  s.Notify("textDocument/didClose", {{"textDocument", {{"uri", "file:///r.txt"}}}});
  json closed = s.One();
  EXPECT_EQ(closed["params"]["diagnostics"], json::array());
  s.Request(6, "shutdown");
  EXPECT_EQ(s.One()["result"], nullptr);
  s.Request(7, "textDocument/documentSymbol", {{"textDocument", {{"uri", "file:///r.txt"}}}});
  EXPECT_EQ(ErrorCode(s.One()), -32600);  // after shutdown
  EXPECT_FALSE(s.server().exited());
  s.Notify("exit");
  EXPECT_TRUE(s.server().exited());
  EXPECT_EQ(s.server().exit_code(), 0);
}

TEST(LspProtocol, PositionsCountUtf16UnitsByDefault) {
  Session s;
  s.Request(1, "initialize", {{"capabilities", json::object()}});
  EXPECT_EQ(s.One()["result"]["capabilities"]["positionEncoding"], "utf-16");
  // U+20BB7 is two UTF-16 units and has no Shift-JIS form (S005).
  s.Open("file:///r.txt", "tevo-route", "# 𠮷山手線外回り 名 1\n1 2\n");
  json diagnostics = s.Published();
  bool long_code = false;
  for (const json& d : diagnostics) {
    if (d["code"] == "R005") {
      long_code = true;
      EXPECT_EQ(d["range"], Range(0, 2, 10));
    }
  }
  EXPECT_TRUE(long_code) << diagnostics.dump();
  EXPECT_EQ(diagnostics[0]["code"], "S005");
}

TEST(LspProtocol, QuickFixesWhereCertain) {
  struct Case {
    const char* language;
    const char* text;
    const char* code;
    json range;
    const char* replacement;
  };
  const Case cases[] = {
      {"tevo-route", "#JY01 線 1\n1 2\n", "R003", Range(0, 1, 1), " "},
      {"tevo-route", "# JY01 線 1\n１２ 3\n", "R002", Range(1, 0, 6), "12"},
      {"tevo-alias", "TKY 東京• 1 2\n", "S005", Range(0, 10, 13), "・"},
      {"tevo-alias", "TKY 東京 １ 2\n", "A007", Range(0, 11, 14), "1"},
      // The ideographic blank inside the token it glues (the finding's range, in UTF-8
      // units), the token's other characters kept.
      {"tevo-alias", "TKY\u3000X 東京 1 2\n", "S003", Range(0, 0, 7), "TKY X"},
      // The closing 0: before the next route's entry line, or behind the last line.
      {"tevo-route", "# A1 線 1\n1 2\n# B2 線 1\n3\n0\n", "R022", Range(2, 0, 0), "0\n"},
      {"tevo-route", "# A1 線 1\n1 2", "R022", Range(1, 3, 3), "\n0"},
  };
  for (const Case& c : cases) {
    Session s(true);
    s.Take();
    s.Open("file:///f", c.language, c.text);
    json diagnostics = s.Published();
    s.Request(2, "textDocument/codeAction",
              {{"textDocument", {{"uri", "file:///f"}}},
               {"range", Range(0, 0, 0)},
               {"context", {{"diagnostics", json::array()}}}});
    s.Request(3, "textDocument/codeAction",
              {{"textDocument", {{"uri", "file:///f"}}},
               {"range", {{"start", {{"line", 0}, {"character", 0}}}, {"end", {{"line", 3}, {"character", 0}}}}},
               {"context", {{"diagnostics", json::array()}}}});
    std::vector<json> answers = s.Take();
    ASSERT_EQ(answers.size(), 2u);
    bool found = false;
    for (const json& action : answers[1]["result"]) {
      if (action["diagnostics"][0]["code"] != c.code) continue;
      found = true;
      EXPECT_EQ(action["kind"], "quickfix");
      json edit = action["edit"]["changes"]["file:///f"][0];
      EXPECT_EQ(edit["range"], c.range) << c.text;
      EXPECT_EQ(edit["newText"], c.replacement) << c.text;
    }
    EXPECT_TRUE(found) << c.text << " " << diagnostics.dump() << answers[1].dump();
  }
}

TEST(LspProtocol, BadInputIsAnsweredAndTheServerGoesOn) {
  Session s(true);
  s.Take();
  std::string good = json({{"jsonrpc", "2.0"}, {"id", 9}, {"method", "shutdown"}}).dump();
  std::string hover = json({{"jsonrpc", "2.0"}, {"id", 8}, {"method", "textDocument/symbol"}}).dump();
  // A length too small, then one too large (it swallows the start of the next message),
  // a length that is no number, a body that is not JSON, JSON that is no request.
  s.Bytes("Content-Length: 5\r\n\r\n" + hover);
  s.Bytes("Content-Length: " + std::to_string(hover.size() + 30) + "\r\n\r\n" + hover + Frame(hover));
  s.Bytes("Content-Length: lots\r\n\r\n{}");
  s.Bytes(Frame("{not json"));
  s.Bytes(Frame("[1, 2]"));
  s.Request(10, "no/suchMethod");
  s.Notify("textDocument/didChange",
           {{"textDocument", {{"uri", "file:///never"}, {"version", 2}}},
            {"contentChanges", {{{"text", "x"}}}}});
  s.Notify("no/suchNotification");
  // Not JSON either: a string that is no UTF-8, an escape of half a surrogate pair, a
  // NUL byte behind the value. Deep nesting is no request, and does not exhaust the
  // stack. A byte-order mark in front is passed over. Of a key given twice the last
  // value holds.
  std::string unknown = R"({"jsonrpc": "2.0", "id": 11, "method": "no/such)";
  s.Bytes(Frame(unknown + "\xFF\"}"));
  s.Bytes(Frame(unknown + "\\uDC00\"}"));
  s.Bytes(Frame(unknown + std::string("\"}\0 ", 4)));
  s.Bytes(Frame(std::string(1000000, '[') + std::string(1000000, ']')));
  s.Bytes(Frame("\xEF\xBB\xBF" + unknown + "\"}"));
  s.Bytes(Frame(R"({"jsonrpc": "2.0", "id": 11, "method": "no/such", "id": 12})"));
  std::vector<json> answers = s.Take();
  std::vector<int> codes;
  for (const json& a : answers) codes.push_back(a.contains("error") ? ErrorCode(a) : a.contains("method") ? 1 : 0);
  // Too small: not JSON, then its tail begins no header; too large: not JSON (with the
  // head of the next message), then the rest of that one begins no header; no number;
  // not JSON; no request; unknown method; a log line for the change; nothing for the
  // unknown notification; the six above.
  std::vector<int> expected = {-32700, -32700, -32700, -32700, -32700, -32700, -32600, -32601, 1,
                               -32700, -32700, -32700, -32600, -32601, -32601};
  EXPECT_EQ(codes, expected);
  for (const json& a : answers) {
    if (a.contains("error") && a["error"]["code"] == -32700) {
      EXPECT_EQ(a["id"], nullptr);
    }
  }
  ASSERT_EQ(answers.size(), expected.size());
  EXPECT_EQ(answers[8]["method"], "window/logMessage");
  EXPECT_EQ(answers.back()["id"], 12);
  s.Bytes(Frame(good));  // and it still answers
  EXPECT_EQ(s.One()["id"], 9);
}

TEST(LspProtocol, CancelledRequestIsAnsweredAsCancelled) {
  Session s(true);
  s.Take();
  s.Open("file:///a", "tevo-alias", "TKY 東京 1 2\n");
  std::string request = json({{"jsonrpc", "2.0"}, {"id", 5}, {"method", "textDocument/documentSymbol"},
                              {"params", {{"textDocument", {{"uri", "file:///a"}}}}}}).dump();
  std::string cancel = json({{"jsonrpc", "2.0"}, {"method", "$/cancelRequest"}, {"params", {{"id", 5}}}}).dump();
  s.Bytes(Frame(request) + Frame(cancel));  // both arrived before the request's turn
  EXPECT_EQ(ErrorCode(s.One()), -32800);
}

TEST(LspProtocol, HugeDocument) {
  Session s(true);
  s.Take();
  std::string text;
  for (int i = 0; i < 30000; ++i) {
    text.append("T").append(std::to_string(i)).append(" 東京 1 ").append(std::to_string(i + 1));
    text.append("\r\n");
  }
  text += std::string(3000000, 'x') + "\r\n";  // one line of 3 MB: the compiler keeps 255 bytes
  s.Open("file:///big", "", text);  // no language id: an alias source by its content
  json diagnostics = s.Published();
  bool long_line = false;
  for (const json& d : diagnostics) long_line = long_line || (d["code"] == "S002" && d["range"]["start"]["line"] == 30000);
  EXPECT_TRUE(long_line);
  s.Request(2, "textDocument/documentSymbol", {{"textDocument", {{"uri", "file:///big"}}}});
  EXPECT_FALSE(s.One()["result"].empty());
}

}  // namespace
