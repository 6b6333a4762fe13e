// Loads export scripts into the app's page the way the export runner does:
// script elements added to the head. Throws naming the script that failed.
export async function loadExportScripts(session, names) {
  const failed = await session.executeAsync(`
    const [names, done] = arguments;
    Promise.all(names.map((name) => new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = 'export/' + name + '.js';
      script.onload = resolve;
      script.onerror = () => reject(new Error(name));
      document.head.append(script);
    }))).then(() => done(null), (error) => done(error.message));`, [names]);
  if (failed) throw new Error(`export/${failed}.js did not load`);
}
