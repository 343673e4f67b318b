// The shell's Main as far as the extension's enable() and disable() reach it: the shell
// has finished starting, so the service takes its bus name at once.

export const layoutManager = {
    _startingUp: false,
    connect() {
        throw new Error('the service waited for a start that is over');
    },
    disconnect() {},
};
export const wm = {};
export const uiGroup = null;
