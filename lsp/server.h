// The language server's state and its answers: one object per session, fed framed
// messages (lsp/framing.h) in the order they came, writing each answer and
// notification as a JSON body through `write`. Diagnostics of a changed document wait
// until the transport calls PublishPending (it does after a quiet spell: the debounce).
// Memory only: the transport (lsp/transport.h) owns the streams and the clock.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "lsp/document.h"
#include "lsp/framing.h"
#include "lsp/source_facts.h"

struct ServerOptions {
  // Where docs/findings.md is, as a URI without the fragment: a diagnostic links to
  // "<findings_page>#<code in lower case>".
  std::string findings_page;
};

class LanguageServer {
 public:
  using Writer = std::function<void(const std::string& body)>;
  LanguageServer(Writer write, ServerOptions options)
      : write_(std::move(write)), options_(std::move(options)) {}

  // A message seen as it arrived, before those in front of it are handled: a
  // cancellation is noted at once, so that the request it names is answered as
  // cancelled when its turn comes.
  void Peek(const FramedMessage& message);
  // The message's body is consumed.
  void Receive(FramedMessage& message);
  // True while a changed document's diagnostics are not yet published.
  bool HasPending() const { return !pending_.empty(); }
  void PublishPending();

  bool exited() const { return exited_; }
  // 0 after shutdown then exit, 1 after an exit without shutdown.
  int exit_code() const { return shutdown_ ? 0 : 1; }

 private:
  struct OpenDocument {
    Document text;
    SourceLanguage language;
    std::int64_t version = 0;
    std::vector<DocumentFinding> findings;  // of the text as it was last published
    bool checked = false;
  };

  void Handle(nlohmann::json& message);
  nlohmann::json Answer(const std::string& method, const nlohmann::json& params);
  void Notice(const std::string& method, nlohmann::json& params);
  void Respond(const nlohmann::json& id, nlohmann::json result);
  void Fail(const nlohmann::json& id, int code, const std::string& message);
  void Send(const nlohmann::json& message);
  void Log(int type, const std::string& text);

  nlohmann::json Initialize(const nlohmann::json& params);
  OpenDocument* Find(const nlohmann::json& params);
  void Check(const std::string& uri, OpenDocument& document);
  nlohmann::json Diagnostic(const OpenDocument& document, const DocumentFinding& finding) const;
  nlohmann::json Range(const OpenDocument& document, std::int64_t line, std::int64_t column,
                       std::int64_t end_column) const;
  nlohmann::json Hover(const nlohmann::json& params);
  nlohmann::json CodeActions(const nlohmann::json& params);
  nlohmann::json Symbols(const nlohmann::json& params);

  Writer write_;
  ServerOptions options_;
  PositionEncoding encoding_ = PositionEncoding::kUtf16;
  bool initialized_ = false;
  bool shutdown_ = false;
  bool exited_ = false;
  std::map<std::string, OpenDocument> documents_;
  std::set<std::string> pending_;
  std::set<std::string> cancelled_;  // ids (as JSON text) of requests cancelled
};
