// Loads export scripts into a served page the way the export runner does:
// script elements added to the head once the page is up.
export function loadExportScripts(page, names) {
  return page.evaluate((list) => Promise.all(list.map((name) => new Promise((resolve, reject) => {
    const script = document.createElement('script');
    script.src = `export/${name}.js`;
    script.onload = resolve;
    script.onerror = () => reject(new Error(`export/${name}.js did not load`));
    document.head.append(script);
  }))), names);
}
