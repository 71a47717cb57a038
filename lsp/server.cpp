/*
 * Takes framed messages one at a time, keeps the open documents, and writes answers and
 * diagnostics through one sending function. Peek can look at a message before its turn, so that a
 * cancellation is known when Handle reaches the request it names. Handle separates requests, which
 * are answered with a result or an error, from notifications, which change state and are not
 * answered. Opening or editing a document only marks it as pending; PublishPending later checks
 * the marked ones and sends their diagnostics. A code action may need the findings sooner and runs
 * the same check, whose result is kept until the next edit.
 */
#include "lsp/server.h"

#include <cctype>

#include "checker/codes.h"
#include "common/texts.h"
#include "lsp/message.h"

using nlohmann::json;

namespace {

// The protocol's error codes.
constexpr int kParseError = -32700;
constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;
constexpr int kInvalidParams = -32602;
constexpr int kInternalError = -32603;
constexpr int kServerNotInitialized = -32002;
constexpr int kRequestCancelled = -32800;

// The protocol's severities: a finding's warning, note and error.
int SeverityOf(Severity severity) {
  switch (severity) {
    case Severity::kError:
      return 1;
    case Severity::kWarning:
      return 2;
    case Severity::kNote:
      return 3;
  }
  // Reached only by a value outside the enumeration, which then counts as a warning.
  return 2;
}

// A missing or mistyped member throws here, and Handle turns that into an invalid-params error for
// a request or a log entry for a notification.
TextPosition PositionOf(const json& position) {
  return {position.at("line").get<std::int64_t>(), position.at("character").get<std::int64_t>()};
}

json Position(std::int64_t line, std::int64_t character) {
  return {{"line", line}, {"character", character}};
}

bool IsRequest(const json& message) {
  return message.contains("id") && message.contains("method");
}

std::string LanguageName(SourceLanguage language) {
  return language == SourceLanguage::kRoute ? "routechk" : "aliaschk";
}

}  // namespace

void LanguageServer::Send(const json& message) {
  // With the replace handler, bytes that are not UTF-8 go out as U+FFFD; the default handler would
  // throw in the middle of an answer.
  write_(message.dump(-1, ' ', false, json::error_handler_t::replace));
}

void LanguageServer::Respond(const json& id, json result) {
  Send({{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
}

void LanguageServer::Fail(const json& id, int code, const std::string& message) {
  Send({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}});
}

void LanguageServer::Log(int type, const std::string& text) {
  Send({{"jsonrpc", "2.0"},
        {"method", "window/logMessage"},
        {"params", {{"type", type}, {"message", text}}}});
}

void LanguageServer::Peek(const FramedMessage& message) {
  // Only a message that names the method is parsed twice (a document's text is not).
  if (message.fault || message.body.find("$/cancelRequest") == std::string::npos) return;
  // Parsing overwrites its input, so a copy is used and the message stays whole for Receive.
  std::string body = message.body;  // parsed again when its turn comes
  json parsed;
  if (ParseMessage(body, &parsed) && parsed.is_object() &&
      parsed.value("method", "") == "$/cancelRequest" && parsed.contains("params") &&
      parsed["params"].is_object() && parsed["params"].contains("id")) {
    // The dumped form keeps the number 1 and the string "1" apart, and Handle looks ids up in the
    // same form.
    cancelled_.insert(parsed["params"]["id"].dump());
  }
}

void LanguageServer::Receive(FramedMessage& message) {
  if (exited_) return;
  if (message.fault) {
    Fail(nullptr, kParseError, message.body);
    return;
  }
  json parsed;
  if (!ParseMessage(message.body, &parsed)) {
    Fail(nullptr, kParseError, "the body is not JSON");
    return;
  }
  Handle(parsed);
}

void LanguageServer::Handle(json& message) {
  // The default is a JSON value, so a missing or non-string version compares unequal instead of
  // throwing.
  if (!message.is_object() || message.value("jsonrpc", json()) != "2.0" ||
      (message.contains("method") && !message["method"].is_string())) {
    // The id is echoed only when it is an integer or a string; otherwise the error carries null,
    // as it does when the body could not be parsed.
    json id = message.is_object() && message.contains("id") ? message["id"] : json();
    Fail(id.is_number_integer() || id.is_string() ? id : json(), kInvalidRequest,
         "not a JSON-RPC 2.0 message");
    return;
  }
  if (!message.contains("method")) return;  // an answer to a request of ours: none are made
  std::string method = message["method"].get<std::string>();
  // Taken, not copied: a didOpen's params hold the whole text.
  json params = message.contains("params") ? std::move(message["params"]) : json::object();
  if (!IsRequest(message)) {
    try {
      Notice(method, params);
    } catch (const json::exception& e) {
      // A notification may not be answered, so its failure goes to the client's log, as type 1, an
      // error.
      Log(1, method + ": " + e.what());
    }
    return;
  }
  const json& id = message["id"];
  if (!id.is_number_integer() && !id.is_string()) {
    Fail(nullptr, kInvalidRequest, "a request's id is a number or a string");
    return;
  }
  // Erasing both tests for the cancellation and uses it up, so a later request with the same id is
  // answered normally. It comes before the state tests, so a cancelled request is reported as
  // cancelled in any state.
  if (cancelled_.erase(id.dump()) > 0) {
    Fail(id, kRequestCancelled, "cancelled");
    return;
  }
  if (shutdown_) {
    Fail(id, kInvalidRequest, "the server is shut down");
    return;
  }
  if (!initialized_ && method != "initialize") {
    Fail(id, kServerNotInitialized, "initialize comes first");
    return;
  }
  try {
    json result = Answer(method, params);
    // Answer and the methods behind it report an expected failure as an object with "$error"; no
    // successful result may use that key at its top level.
    if (result.is_object() && result.contains("$error")) {
      Fail(id, result["$error"].get<int>(), result["message"].get<std::string>());
    } else {
      Respond(id, std::move(result));
    }
  } catch (const json::exception& e) {
    // The JSON exceptions derive from std::exception, so this handler has to stand before the
    // general one.
    Fail(id, kInvalidParams, e.what());
  } catch (const std::exception& e) {
    Fail(id, kInternalError, e.what());
  }
}

json LanguageServer::Answer(const std::string& method, const json& params) {
  if (method == "initialize") {
    if (initialized_) return {{"$error", kInvalidRequest}, {"message", "initialized already"}};
    return Initialize(params);
  }
  if (method == "shutdown") {
    // From here on requests are refused and notifications are ignored, except exit.
    shutdown_ = true;
    return nullptr;
  }
  if (method == "textDocument/hover") return Hover(params);
  if (method == "textDocument/codeAction") return CodeActions(params);
  if (method == "textDocument/documentSymbol") return Symbols(params);
  return {{"$error", kMethodNotFound}, {"message", "unknown method " + method}};
}

json LanguageServer::Initialize(const json& params) {
  initialized_ = true;
  // UTF-16 is what the protocol assumes without negotiation. UTF-8 is taken wherever it stands in
  // the client's list, whatever that list prefers.
  encoding_ = PositionEncoding::kUtf16;
  if (params.is_object() && params.contains("capabilities")) {
    const json& capabilities = params["capabilities"];
    // Asking a value that is no object whether it contains a key gives false, so oddly shaped
    // capabilities leave the default in place.
    if (capabilities.contains("general") && capabilities["general"].contains("positionEncodings")) {
      for (const json& offered : capabilities["general"]["positionEncodings"]) {
        if (offered == "utf-8") encoding_ = PositionEncoding::kUtf8;
      }
    }
  }
  std::string_view version = texts::kVersion;
  // Keeps what follows the last space, so "tool 1.2" gives "1.2". Without a space rfind returns
  // npos, adding 1 wraps to 0, and nothing is cut.
  version.remove_prefix(version.rfind(' ') + 1);
  // Change kind 2 announces incremental edits, which is why didChange handles ranges.
  return {{"capabilities",
           {{"positionEncoding", encoding_ == PositionEncoding::kUtf8 ? "utf-8" : "utf-16"},
            {"textDocumentSync", {{"openClose", true}, {"change", 2}}},
            {"hoverProvider", true},
            {"codeActionProvider", {{"codeActionKinds", {"quickfix"}}}},
            {"documentSymbolProvider", true}}},
          {"serverInfo", {{"name", "tevo-lsp"}, {"version", std::string(version)}}}};
}

void LanguageServer::Notice(const std::string& method, json& params) {
  // Tested before the state checks below, so exit works before initialize and after shutdown
  // alike.
  if (method == "exit") {
    exited_ = true;
    return;
  }
  // A cancellation has its effect in Peek, ahead of its turn, so nothing is left to do here.
  if (method == "initialized" || method == "$/cancelRequest" || method == "$/setTrace") return;
  if (!initialized_ || shutdown_) return;
  if (method == "textDocument/didOpen") {
    json& item = params.at("textDocument");
    std::string uri = item.at("uri").get<std::string>();
    // Moved out of the params to spare a copy of a whole document; a text that is no string throws
    // before anything is stored.
    std::string text = std::move(item.at("text").get_ref<std::string&>());
    std::string id = item.value("languageId", "");
    // An unknown language id is settled by looking at the text, which must happen before the text
    // is moved into the document.
    SourceLanguage language = id == "tevo-route"   ? SourceLanguage::kRoute
                              : id == "tevo-alias" ? SourceLanguage::kAlias
                                                   : GuessLanguage(text);
    // Opening a URI that is already open replaces its whole entry, old findings included.
    documents_.insert_or_assign(
        uri, OpenDocument{Document(std::move(text)), language, item.value("version", 0), {}, false});
    pending_.insert(uri);
    return;
  }
  if (method == "textDocument/didChange") {
    std::string uri = params.at("textDocument").at("uri").get<std::string>();
    auto found = documents_.find(uri);
    if (found == documents_.end()) {
      Log(2, "didChange for a document that is not open: " + uri);
      return;
    }
    OpenDocument& document = found->second;
    // The changes apply in order, and each range refers to the text as the change before it left
    // it. They must not be reordered or resolved to offsets in advance.
    for (const json& change : params.at("contentChanges")) {
      std::string text = change.at("text").get<std::string>();
      if (change.contains("range")) {
        const json& range = change["range"];
        document.text.Replace(PositionOf(range.at("start")), PositionOf(range.at("end")), text,
                              encoding_);
      } else {
        document.text.ReplaceAll(std::move(text));
      }
    }
    document.version = params["textDocument"].value("version", document.version);
    // The stored findings describe the old text from here on; clearing the flag makes the next
    // Check replace them.
    document.checked = false;
    pending_.insert(uri);
    return;
  }
  if (method == "textDocument/didClose") {
    std::string uri = params.at("textDocument").at("uri").get<std::string>();
    if (documents_.erase(uri) == 0) {
      Log(2, "didClose for a document that is not open: " + uri);
      return;
    }
    pending_.erase(uri);
    // Editors keep showing diagnostics until a new list comes, so an empty one clears those of the
    // closed document.
    Send({{"jsonrpc", "2.0"},
          {"method", "textDocument/publishDiagnostics"},
          {"params", {{"uri", uri}, {"diagnostics", json::array()}}}});
    return;
  }
  // Any other notification is none of ours: the protocol has it dropped in silence.
}

// PublishPending and CodeActions both come through here, so a text is checked once however often
// its findings are asked for.
void LanguageServer::Check(const std::string&, OpenDocument& document) {
  if (document.checked) return;
  document.findings = CheckDocument(document.text.text(), document.language);
  document.checked = true;
}

void LanguageServer::PublishPending() {
  std::set<std::string> uris;
  // Takes all waiting URIs at once and leaves the set empty for later edits. Being a set, it gives
  // one publication for a document edited several times in between.
  uris.swap(pending_);
  for (const std::string& uri : uris) {
    auto found = documents_.find(uri);
    if (found == documents_.end()) continue;
    OpenDocument& document = found->second;
    Check(uri, document);
    json diagnostics = json::array();
    for (const DocumentFinding& finding : document.findings) {
      diagnostics.push_back(Diagnostic(document, finding));
    }
    // The version tells the client which state of the text the diagnostics belong to.
    Send({{"jsonrpc", "2.0"},
          {"method", "textDocument/publishDiagnostics"},
          {"params", {{"uri", uri}, {"version", document.version}, {"diagnostics", diagnostics}}}});
  }
}

// Turns a line and columns counted from 1, in characters, into positions from 0 in the negotiated
// unit. The end column is exclusive: columns 3 to 5 on an ASCII line give characters 2 to 4, which
// cover two characters.
json LanguageServer::Range(const OpenDocument& document, std::int64_t line, std::int64_t column,
                           std::int64_t end_column) const {
  // A finding past the last line (behind a 0x1A) stands on the last line.
  std::int64_t last = static_cast<std::int64_t>(document.text.line_count()) - 1;
  std::int64_t at = line - 1 < last ? line - 1 : last;
  if (at < 0) at = 0;
  std::string_view text = document.text.Line(at);
  // A column of 0 or less stands for the whole line; Hover and Symbols pass 0 for that purpose.
  if (column <= 0) return {{"start", Position(at, 0)}, {"end", Position(at, UnitsOfLine(text, encoding_))}};
  return {{"start", Position(at, UnitsOfCharacters(text, column - 1, encoding_))},
          {"end", Position(at, UnitsOfCharacters(text, end_column - 1, encoding_))}};
}

json LanguageServer::Diagnostic(const OpenDocument& document, const DocumentFinding& finding) const {
  json out = {{"range", Range(document, finding.line, finding.column, finding.end_column)},
              {"severity", SeverityOf(finding.severity)},
              {"source", LanguageName(document.language)},
              {"message", finding.message}};
  std::string code(FindingCodeName(finding.code).view());
  // A finding without a code name gets neither a code nor a link.
  if (!code.empty()) {
    out["code"] = code;
    std::string anchor;
    // The page's anchors are taken to be the codes in lower case, so a code AB12 would link to
    // #ab12.
    for (char c : code) anchor += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!options_.findings_page.empty()) {
      out["codeDescription"] = {{"href", options_.findings_page + "#" + anchor}};
    }
  }
  return out;
}

// A document that is not open gives null, which each caller must test; params without a URI throw
// instead.
LanguageServer::OpenDocument* LanguageServer::Find(const json& params) {
  std::string uri = params.at("textDocument").at("uri").get<std::string>();
  auto found = documents_.find(uri);
  return found == documents_.end() ? nullptr : &found->second;
}

json LanguageServer::Hover(const json& params) {
  OpenDocument* document = Find(params);
  if (document == nullptr) return {{"$error", kInvalidParams}, {"message", "the document is not open"}};
  std::int64_t line = params.at("position").at("line").get<std::int64_t>();
  // A null result means there is nothing to show, which is no error; a line outside the text is
  // treated the same way.
  if (line < 0 || static_cast<std::size_t>(line) >= document->text.line_count()) return nullptr;
  std::string text = DescribeLine(document->text.text(), document->language, line + 1);
  if (text.empty()) return nullptr;
  return {{"contents", {{"kind", "markdown"}, {"value", text}}},
          {"range", Range(*document, line + 1, 0, 0)}};
}

json LanguageServer::CodeActions(const json& params) {
  OpenDocument* document = Find(params);
  if (document == nullptr) return {{"$error", kInvalidParams}, {"message", "the document is not open"}};
  std::string uri = params["textDocument"]["uri"].get<std::string>();
  // An edit may still be waiting for PublishPending, and fixes built from the older findings could
  // land in the wrong place.
  Check(uri, *document);
  std::int64_t first = params.at("range").at("start").at("line").get<std::int64_t>() + 1;
  std::int64_t last = params.at("range").at("end").at("line").get<std::int64_t>() + 1;
  json actions = json::array();
  for (const DocumentFinding& finding : document->findings) {
    // Only lines are compared, so a finding is offered wherever the cursor stands on its line.
    if (finding.line < first || finding.line > last) continue;
    QuickFix fix;
    std::string_view line = document->text.Line(finding.line - 1);
    // A finding without a fix is passed over, so the result may be an empty array.
    if (!FixFor(finding, line, &fix)) continue;
    json edit = {{"range", Range(*document, fix.line, fix.column, fix.end_column)},
                 {"newText", fix.text}};
    // The action carries the diagnostic built exactly as it is published, so that the editor can
    // match the two.
    actions.push_back({{"title", fix.title},
                       {"kind", "quickfix"},
                       {"diagnostics", {Diagnostic(*document, finding)}},
                       {"isPreferred", true},
                       {"edit", {{"changes", {{uri, {edit}}}}}}});
  }
  return actions;
}

json LanguageServer::Symbols(const json& params) {
  OpenDocument* document = Find(params);
  if (document == nullptr) return {{"$error", kInvalidParams}, {"message", "the document is not open"}};
  json symbols = json::array();
  for (const OutlineEntry& entry : Outline(document->text.text(), document->language)) {
    // The entry's last line is included, so the range runs to the end of that line's text, in the
    // negotiated unit.
    std::int64_t last = entry.last - 1;
    json range = {{"start", Position(entry.first - 1, 0)},
                  {"end", Position(last, UnitsOfLine(document->text.Line(last), encoding_))}};
    // The protocol wants a name that is not empty, hence the question mark. Kind 5 is a class and
    // kind 3 a namespace, which decides the icon an editor shows.
    json symbol = {{"name", entry.name.empty() ? std::string("?") : entry.name},
                   {"kind", document->language == SourceLanguage::kRoute ? 5 : 3},
                   {"range", range},
                   {"selectionRange", Range(*document, entry.first, 0, 0)}};
    if (!entry.detail.empty()) symbol["detail"] = entry.detail;
    symbols.push_back(std::move(symbol));
  }
  return symbols;
}
