// The interface answers the host's events with native panels (open, save) and
// with the close flow that ends the window. Tests that watch the host itself
// answer those commands inside the page, at the bridge's transport, as if the
// user had dismissed the panel; every other command still reaches the host.
const dismissed = {
  open_documents: { files: [], errors: [] },
  save_document: { status: 'cancelled' },
  save_export: false,
  close_workspace: null,
};

export async function quietInterface(session) {
  await session.execute(
    `const dismissed = arguments[0];
     if (window.__hostFetch) return;
     window.__hostFetch = window.fetch;
     window.fetch = function (resource, init) {
       const command = String(resource).startsWith('ipc://localhost/') && decodeURIComponent(String(resource).slice(16));
       if (command in dismissed) {
         return Promise.resolve(new Response(JSON.stringify(dismissed[command]), {
           headers: { 'Content-Type': 'application/json' },
         }));
       }
       return window.__hostFetch.call(this, resource, init);
     };`,
    [dismissed],
  );
}

export async function releaseInterface(session) {
  await session.execute('if (window.__hostFetch) window.fetch = window.__hostFetch;');
}
