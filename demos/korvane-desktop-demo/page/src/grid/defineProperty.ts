// The grid's compiled object spreads define each key of each props object
// through this helper: thousands of calls in every render of the grid. The
// stock helper first converts every key through the generic to-primitive
// steps in script; a string or a symbol is a property key already, and any
// other key is converted once, by the language itself, as a computed key.
function propertyKey(key: unknown): PropertyKey {
  if (typeof key === "string" || typeof key === "symbol") return key;
  return Reflect.ownKeys({ [key as PropertyKey]: undefined })[0];
}

export default function defineProperty<T extends object>(target: T, key: unknown, value: unknown): T {
  const name = propertyKey(key);
  if (name in target) {
    Object.defineProperty(target, name, { value, enumerable: true, configurable: true, writable: true });
  } else {
    (target as Record<PropertyKey, unknown>)[name] = value;
  }
  return target;
}
