// The stock helper that the page's own defineProperty is compared with.
declare module "@babel/runtime/helpers/esm/defineProperty" {
  export default function defineProperty<T extends object>(target: T, key: PropertyKey, value: unknown): T;
}
