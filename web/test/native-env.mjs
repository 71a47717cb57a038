// The environment the native tools run in when the web tests compare them with the
// page's module: the C locale's character set (their streams are the Shift-JIS bytes, as
// the module's are) and a Japanese reader (the Japanese --help, as the page's). Without
// it the native tools would follow the caller's locale (UTF-8 text under a UTF-8 one,
// English help under an English one), and the bytes would differ from the page's for
// that reason alone.
export const nativeEnv = {...process.env, LANG: 'C', LC_CTYPE: 'C', LC_MESSAGES: 'ja_JP.UTF-8'};
delete nativeEnv.LC_ALL;
delete nativeEnv.LANGUAGE;
