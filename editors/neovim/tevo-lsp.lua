-- tevo-lsp in Neovim (0.7 or newer): the file types of route and alias sources and the
-- language server for both. In init.lua:
--   require('tevo-lsp').setup()                      -- with this file in lua/tevo-lsp.lua
--   require('tevo-lsp').setup({ cmd = { '/path/to/tevo-lsp' } })
-- A route source is a file named *ROUTE*.TXT or *.route, an alias source one named
-- *ALIAS*.TXT or *.alias; `:setfiletype tevo-route` (or tevo-alias) names any other.
-- TEVO's files are Shift-JIS: setup() lets Neovim read a file that is no UTF-8 as cp932.
local M = {}

local client_id = nil

local function start(cmd)
  if client_id ~= nil and vim.lsp.get_client_by_id(client_id) ~= nil then
    return client_id
  end
  client_id = vim.lsp.start_client({
    name = 'tevo-lsp',
    cmd = cmd,
    root_dir = vim.fn.getcwd(),
  })
  return client_id
end

function M.setup(opts)
  opts = opts or {}
  local cmd = opts.cmd or { 'tevo-lsp' }
  vim.opt.fileencodings = 'ucs-bom,utf-8,cp932'
  local group = vim.api.nvim_create_augroup('tevo_lsp', { clear = true })
  vim.api.nvim_create_autocmd({ 'BufNewFile', 'BufRead' }, {
    group = group,
    pattern = { '*ROUTE*.TXT', '*ROUTE*.txt', '*.route' },
    command = 'setfiletype tevo-route',
  })
  vim.api.nvim_create_autocmd({ 'BufNewFile', 'BufRead' }, {
    group = group,
    pattern = { '*ALIAS*.TXT', '*ALIAS*.txt', '*.alias' },
    command = 'setfiletype tevo-alias',
  })
  vim.api.nvim_create_autocmd('FileType', {
    group = group,
    pattern = { 'tevo-route', 'tevo-alias' },
    callback = function(args)
      local id = start(cmd)
      if id ~= nil then
        vim.lsp.buf_attach_client(args.buf, id)
      end
    end,
  })
end

return M
