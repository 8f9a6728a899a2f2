// What every part of the page needs of the document. Nodes are made with createElement and
// filled with textContent only, so a value from the address or the server shows as typed.
export const $ = (id) => document.getElementById(id);
export const element = (tag, properties = {}) => Object.assign(document.createElement(tag), properties);

// The text of a name in one group of the dictionary; a name without a text shows as itself.
export const textOf = (group, name) => group[name] ?? name;
