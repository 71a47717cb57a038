-- A real client: Neovim, headless, with the set-up of editors/neovim/tevo-lsp.lua,
-- opens each example and receives its diagnostics, which must be the findings of
-- routechk/aliaschk --format=json on the same file (but the note that a file is read
-- as UTF-8, which the server never sends): line, columns (as Neovim's byte columns),
-- severity, code and message. Then an edit that fixes one line (a number that does
-- not fit 16 bits) removes that line's diagnostic and leaves the others.
-- Run as: nvim --headless --clean -n -i NONE -c 'luafile neovim_test.lua' with TEVO_LSP,
-- ROUTECHK, ALIASCHK, EXAMPLES and SNIPPET in the environment.
local failures = 0
local function fail(text)
  failures = failures + 1
  io.stderr:write('FAILED: ' .. text .. '\n')
end

local tevo = dofile(os.getenv('SNIPPET'))
tevo.setup({ cmd = { os.getenv('TEVO_LSP') } })

-- The publications seen, per URI: a clean file's arrive empty.
local published = {}
local handler = vim.lsp.handlers['textDocument/publishDiagnostics']
vim.lsp.handlers['textDocument/publishDiagnostics'] = function(err, result, ctx, config)
  published[result.uri] = (published[result.uri] or 0) + 1
  return handler(err, result, ctx, config)
end

local severities = { warning = vim.diagnostic.severity.WARN, note = vim.diagnostic.severity.INFO,
                     error = vim.diagnostic.severity.ERROR }

local function code_of(d)
  if d.code ~= nil then return d.code end
  local lsp = d.user_data and d.user_data.lsp
  return lsp and lsp.code
end

local function key(lnum, col, end_col, severity, code, message)
  return table.concat({ lnum, col, end_col, severity, tostring(code), message }, '|')
end

local function check(file, checker, fixed_code)
  local path = os.getenv('EXAMPLES') .. '/' .. file
  local findings = vim.fn.json_decode(vim.fn.system(vim.fn.shellescape(checker) .. ' --format=json ' ..
                                                  vim.fn.shellescape(path) .. ' 2>/dev/null'))
  vim.cmd('edit ' .. vim.fn.fnameescape(path))
  local buf = vim.api.nvim_get_current_buf()
  if vim.bo[buf].fileencoding ~= 'cp932' then fail(file .. ' not read as cp932') end
  local uri = vim.uri_from_bufnr(buf)
  local ok = vim.wait(10000, function() return (published[uri] or 0) > 0 end, 20)
  if not ok then
    fail(file .. ': no diagnostics arrived')
    return
  end
  local expected = {}
  for _, f in ipairs(findings) do
    if f.code ~= 'S008' then
      local line = vim.api.nvim_buf_get_lines(buf, f.line - 1, f.line, false)[1] or ''
      local col, end_col = 0, #line
      if f.column ~= vim.NIL then
        col = vim.fn.byteidx(line, f.column - 1)
        end_col = vim.fn.byteidx(line, f.endColumn - 1)
      end
      table.insert(expected, key(f.line - 1, col, end_col, severities[f.severity], f.code, f.message))
    end
  end
  local got = {}
  local fixed
  for _, d in ipairs(vim.diagnostic.get(buf)) do
    table.insert(got, key(d.lnum, d.col, d.end_col, d.severity, code_of(d), d.message))
    if code_of(d) == fixed_code then fixed = d end
  end
  table.sort(expected)
  table.sort(got)
  if #expected == 0 and fixed_code ~= nil then fail(file .. ': the checker found nothing') end
  if vim.inspect(expected) ~= vim.inspect(got) then
    fail(file .. ': diagnostics differ from the checker\'s\nexpected ' .. vim.inspect(expected) ..
         '\ngot ' .. vim.inspect(got))
  end
  if fixed_code == nil then
    print(file .. ': ' .. #got .. ' diagnostics, as the checker\'s')
    vim.cmd('bwipeout!')
    return
  end
  if fixed == nil then
    fail(file .. ': no ' .. fixed_code .. ' diagnostic to fix')
    return
  end
  -- The number 70000 becomes 7000: the line's diagnostic of that code goes.
  vim.api.nvim_buf_set_text(buf, fixed.lnum, fixed.col, fixed.lnum, fixed.end_col, { '7000' })
  local gone = vim.wait(10000, function()
    for _, d in ipairs(vim.diagnostic.get(buf)) do
      if code_of(d) == fixed_code then return false end
    end
    return true
  end, 20)
  if not gone then fail(file .. ': the fixed line keeps its ' .. fixed_code .. ' diagnostic') end
  if #vim.diagnostic.get(buf) ~= #got - 1 then
    fail(file .. ': after the fix ' .. #vim.diagnostic.get(buf) .. ' diagnostics, not ' .. (#got - 1))
  end
  print(file .. ': ' .. #got .. ' diagnostics as the checker\'s; the fix removed ' .. fixed_code)
  vim.cmd('bwipeout!')
end

local ok, err = pcall(function()
  check('ROUTE.TXT', os.getenv('ROUTECHK'), nil)
  check('ALIAS.TXT', os.getenv('ALIASCHK'), nil)
  check('ROUTE-CHECK.TXT', os.getenv('ROUTECHK'), 'R017')
  check('ALIAS-CHECK.TXT', os.getenv('ALIASCHK'), 'A008')
end)
if not ok then fail(tostring(err)) end
os.exit(failures == 0 and 0 or 1)
