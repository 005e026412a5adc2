// Paints the stored theme before the first frame, so a choice that differs from the system is never drawn in the wrong palette.
(function () {
  try {
    var t = window.localStorage.getItem('lumora-theme');
    if (t === 'light' || t === 'dark') document.documentElement.setAttribute('data-theme', t);
  } catch {
    /* storage unreadable: follow the system */
  }
})();
