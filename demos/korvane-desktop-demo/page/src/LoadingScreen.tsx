import CircularProgress from "@mui/material/CircularProgress";

export function LoadingScreen({ message }: { message: string }) {
  return (
    <div
      style={{
        flex: 1,
        display: "flex",
        flexDirection: "column",
        alignItems: "center",
        justifyContent: "center",
      }}
    >
      <CircularProgress size={64} />
      <h1 style={{ fontSize: "1.25rem", lineHeight: "1.75rem", fontWeight: "normal", margin: "1rem" }}>
        {message}
      </h1>
    </div>
  );
}
